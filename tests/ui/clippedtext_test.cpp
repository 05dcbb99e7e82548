/*
 * Tests the search for texts that do not fit their place by building small widgets of known size
 * and counting the findings. check() puts one widget into the fixture's window, shows it and
 * returns what clippedTexts() reports; the table of cases pairs a widget factory with a size and
 * an expected count. The tests after the table look closer at particular situations: a parent's
 * edge, cell margins, a separate tool window and an allowed place. Sizes are in pixels, so the
 * expected counts rest on the font pinned before the first test.
 */
#include "tests/support/clippedtext.h"
#include "tests/support/guiapplication.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class ClippedTextCheck : public testing::Test {
  protected:
    static void SetUpTestSuite() { pinCheckFont(guiApplication()); }

    // A plain window of the given size holding one widget at its top left.
    QList<ClippedText> check(QWidget* child, QSize childSize) {
        // Larger than any size passed to check(), the widest being 380 and the highest 250, so the
        // window itself cuts nothing off.
        window.resize(400, 300);
        // Comes before show(), so the child is shown together with the window. The window also
        // takes ownership and deletes the child with the fixture.
        child->setParent(&window);
        child->setGeometry(QRect(QPoint(0, 0), childSize));
        window.show();
        return clippedTexts(window);
    }

    QWidget window;
};

TEST_F(ClippedTextCheck, PinnedFontIsTheOneAsked) {
    // QFontInfo reports the font that was really matched, while QFont would just repeat the
    // requested name.
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("DejaVu Sans"));
}

struct WidgetCase {
    const char* name;
    // A factory rather than a widget, because the cases are built before SetUpTestSuite() runs and
    // a QWidget needs the application object.
    std::function<QWidget*()> make;
    QSize size;
    // Counts findings, not widgets: one widget can contribute several.
    int clipped;
};

class ClippedWidgets : public ClippedTextCheck, public testing::WithParamInterface<WidgetCase> {};

TEST_P(ClippedWidgets, FindsExactlyTheTextsThatDoNotFit) {
    const WidgetCase& c = GetParam();
    const auto found = check(c.make(), c.size);
    // On a mismatch the descriptions of the findings are printed, which shows which text was
    // unexpected.
    EXPECT_EQ(found.size(), c.clipped) << describeAll(found).toStdString();
}

QWidget* label(const char* text) { return new QLabel(QString::fromUtf8(text)); }

// The width of column 0 is what the cases vary. At 40 the header "Destination" is too wide but the
// cell "Z1" fits, which gives one finding; at 50 with wrapping, the header and the word "Pharmacy"
// are both too wide, which gives two.
QWidget* table(int columnWidth, const QString& cell, bool wrap = false) {
    auto* t = new QTableWidget(2, 2);
    t->setWordWrap(wrap);
    t->setHorizontalHeaderLabels({QStringLiteral("Destination"), QStringLiteral("No.")});
    t->setItem(0, 0, new QTableWidgetItem(cell));
    t->setItem(0, 1, new QTableWidgetItem(QStringLiteral("7")));
    t->setColumnWidth(0, columnWidth);
    // Wide enough for "No." and "7", so the second column adds no findings.
    t->setColumnWidth(1, 60);
    return t;
}

QWidget* tabs(int width) {
    auto* t = new QTabWidget;
    t->addTab(new QWidget, QStringLiteral("Entries"));
    t->addTab(new QWidget, QStringLiteral("Transports in progress"));
    t->setFixedWidth(width);
    return t;
}

// Holds two texts, the title and the check box, which is why the case of 60 pixels expects two
// findings.
QWidget* group(const char* title) {
    auto* g = new QGroupBox(QString::fromUtf8(title));
    auto* layout = new QVBoxLayout(g);
    layout->addWidget(new QCheckBox(QStringLiteral("Show labels")));
    return g;
}

QWidget* chart(int width, const QStringList& categories) {
    auto* set = new QBarSet(QStringLiteral("share"));
    *set << 10 << 20 << 30;
    auto* series = new QBarSeries;
    series->append(set);
    auto* c = new QChart;
    c->addSeries(series);
    auto* axis = new QBarCategoryAxis;
    axis->append(categories);
    // The axis has to belong to the chart before the series can be attached to it.
    c->addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
    // Keeps the set's name "share" from appearing as one more text beside the categories.
    c->legend()->hide();
    auto* view = new QChartView(c);
    view->setFixedWidth(width);
    return view;
}

// Each long label is counted twice: too wide for its room, and drawn shortened by the chart.
QStringList longDays() {
    // One label for each of the three bars; at two findings per label this gives the 6 expected at
    // a width of 260.
    return {QStringLiteral("Monday 14 December"), QStringLiteral("Tuesday 15 December"),
            QStringLiteral("Wednesday 16 December")};
}

// The last argument turns each case's name into its test name, so the names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClippedWidgets,
    testing::Values(
        WidgetCase{"LabelThatFits", [] { return label("Destination"); }, {200, 30}, 0},
        WidgetCase{"LabelTooNarrow", [] { return label("Destination"); }, {40, 30}, 1},
        WidgetCase{"LabelTooLow", [] { return label("Destination"); }, {200, 6}, 1},
        WidgetCase{"ElidedLabel",
                   [] { return new QLabel(QStringLiteral("Destinat") + QChar(0x2026)); },
                   {200, 30},
                   1},
        WidgetCase{
            "ButtonThatFits", [] { return new QPushButton(QStringLiteral("&Save")); }, {90, 30}, 0},
        WidgetCase{"ButtonTooNarrow",
                   [] { return new QPushButton(QStringLiteral("Save settings")); },
                   {50, 30},
                   1},
        WidgetCase{"CheckBoxTooNarrow",
                   [] { return new QCheckBox(QStringLiteral("Show station names")); },
                   {60, 30},
                   1},
        WidgetCase{
            "GroupBoxTitleTooNarrow", [] { return group("Labels in the view"); }, {60, 80}, 2},
        WidgetCase{"GroupBoxThatFits", [] { return group("Labels"); }, {200, 80}, 0},
        WidgetCase{"TableThatFits",
                   [] { return table(160, QStringLiteral("Z012 Pharmacy")); },
                   {300, 150},
                   0},
        WidgetCase{"HeaderSectionTooNarrow",
                   [] { return table(40, QStringLiteral("Z1")); },
                   {300, 150},
                   1},
        WidgetCase{"CellTooNarrow",
                   [] { return table(110, QStringLiteral("18.12.2026 10:15:30")); },
                   {300, 150},
                   1},
        WidgetCase{"WrappedCellThatFitsItsRow",
                   [] { return table(110, QStringLiteral("18.12.2026 10:15:30"), true); },
                   {300, 150},
                   0},
        WidgetCase{"WrappedWordTooWide",
                   [] { return table(50, QStringLiteral("Z1 Pharmacy"), true); },
                   {300, 150},
                   2},
        WidgetCase{"TabTooNarrow", [] { return tabs(160); }, {160, 100}, 1},
        WidgetCase{"TabsThatFit", [] { return tabs(380); }, {380, 100}, 0},
        WidgetCase{
            "ChartCategoriesTooNarrow", [] { return chart(260, longDays()); }, {260, 250}, 6},
        WidgetCase{"ChartCategoriesThatFit",
                   [] {
                       return chart(380, {QStringLiteral("Mon"), QStringLiteral("Tue"),
                                          QStringLiteral("Wed")});
                   },
                   {380, 250},
                   0}),
    [](const testing::TestParamInfo<WidgetCase>& info) { return std::string(info.param.name); });

TEST_F(ClippedTextCheck, ALabelCutByItsParentIsClipped) {
    auto* plate = new QWidget;
    auto* inside = new QLabel(QStringLiteral("Transports today"), plate);
    // At 200 pixels the label has room enough for its text; it is the 50 pixel plate around it
    // that cuts it, hence the expected room of 50.
    inside->setGeometry(0, 0, 200, 20);
    const auto found = check(plate, {50, 30});
    ASSERT_EQ(found.size(), 1) << describeAll(found).toStdString();
    EXPECT_EQ(found[0].text, QStringLiteral("Transports today"));
    EXPECT_EQ(found[0].room, 50);
}

TEST_F(ClippedTextCheck, AWrappedWordCountsTheCellsTextMarginsAgainstItsRoom) {
    const QString word = QStringLiteral("Intensivstation");
    auto* grid = static_cast<QTableWidget*>(table(10, word, true));
    // One pixel more than the bare word needs: the word would fit if the cell's margins were not
    // taken off its room.
    grid->setColumnWidth(0, QFontMetrics(grid->font()).horizontalAdvance(word) + 1);
    // High enough that the height of the row cannot be the cause of a finding.
    grid->setRowHeight(0, 60);
    const auto found = check(grid, {300, 150});
    ASSERT_EQ(found.size(), 1) << describeAll(found).toStdString();
    EXPECT_TRUE(found[0].where.contains(QStringLiteral("(word)")));
}

TEST_F(ClippedTextCheck, AToolWindowOfTheWindowIsMeasuredInItsOwnRoom) {
    auto* tool = new QWidget(nullptr, Qt::Window);
    auto* label = new QLabel(QStringLiteral("Device Type:"), tool);
    label->setGeometry(0, 0, 200, 20);
    // The flag is passed again because setParent() without flags would turn the tool window into
    // an ordinary child inside its parent.
    tool->setParent(&window, Qt::Window);
    // Placed to the right of the window and, at 300 pixels, wider than the window's new 100, so
    // measuring the label against the window would report it as cut.
    tool->setGeometry(window.geometry().right() + 50, 0, 300, 100);
    window.resize(100, 100);
    window.show();
    tool->show();
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << describeAll(clippedTexts(window)).toStdString();
    EXPECT_TRUE(clippedTexts(*tool).isEmpty()) << describeAll(clippedTexts(*tool)).toStdString();
    // Shows that the tool window really is examined: once its label is too small, there is one
    // finding.
    label->resize(20, 20);
    EXPECT_EQ(clippedTexts(*tool).size(), 1);
}

TEST_F(ClippedTextCheck, AnAllowedPlaceIsLeftOutAndNamesTheSection) {
    // Called for its effect; the table stays in the window for the searches below.
    check(table(40, QStringLiteral("Z1")), {300, 150});
    EXPECT_EQ(clippedTexts(window).size(), 1);
    EXPECT_TRUE(clippedTexts(window)[0].describe().contains(QStringLiteral("section 0")));
    // An allowed place is given as widget class, section and quoted text, and it removes the
    // single finding counted above.
    EXPECT_TRUE(
        clippedTextsExcept(window, {QStringLiteral("QHeaderView section 0: \"Destination\"")})
            .isEmpty());
}

} // namespace
