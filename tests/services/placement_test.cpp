/*
 * Covers window placement from the plain calculation up to real widgets. The first tests check how
 * a rectangle is pulled back onto a monitor and how a placement is written to and read from an ini
 * document in memory. The fixture tests then send widgets through saveform() and loadform(), which
 * use the file name set on TFormIni. That name is shared by the whole process, so each fixture
 * test sets it first and clears it afterwards.
 */
#include "shared/services/formini.h"
#include "shared/services/inidocument.h"
#include "shared/services/ui/formplacement.h"
#include "shared/services/windowplacement.h"

#include "platform/zvpath.h"
#include "tests/support/testdatadir.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

// Failures show rectangles as x,y wxh.
static void PrintTo(const QRect& r, std::ostream* out) {
    *out << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

namespace {

const QRect fullHd(0, 0, 1920, 1080);

} // namespace

// The top must lie on a row of the monitor, the left at most at its right edge minus 10, and the
// window's right edge at least 5 past the monitor's left. On a 1920 wide screen, left 1910 stays
// and 1911 becomes 0; with width 800, left -795 stays (-795 + 800 = 5) and -796 becomes 0. Top and
// left are corrected separately, each to the monitor's own edge, and the size is never changed.
TEST(WindowPlacement, KeepReachable) {
    struct Case {
        const char* name;
        std::vector<QRect> monitors;
        QRect window;
        QRect expected;
    };
    // This monitor is 1024 high, so top 1050 is below it although the first monitor reaches 1080.
    // Its right edge is 1920 + 1280 = 3200, so the last accepted left is 3190 and 3195 goes back
    // to 1920.
    const QRect right(1920, 0, 1280, 1024);
    const QRect above(0, -1080, 1920, 1080);
    const Case cases[] = {
        {"inside", {fullHd}, {100, 100, 800, 600}, {100, 100, 800, 600}},
        {"top above the screen", {fullHd}, {100, -50, 800, 600}, {100, 0, 800, 600}},
        {"top below the screen", {fullHd}, {100, 1200, 800, 600}, {100, 0, 800, 600}},
        {"top on the bottom edge", {fullHd}, {100, 1080, 800, 600}, {100, 0, 800, 600}},
        {"top on the last row", {fullHd}, {100, 1079, 800, 600}, {100, 1079, 800, 600}},
        {"left beyond right edge - 10", {fullHd}, {1911, 100, 800, 600}, {0, 100, 800, 600}},
        {"left at right edge - 10", {fullHd}, {1910, 100, 800, 600}, {1910, 100, 800, 600}},
        {"4 pixels on the screen", {fullHd}, {-796, 100, 800, 600}, {0, 100, 800, 600}},
        {"5 pixels on the screen", {fullHd}, {-795, 100, 800, 600}, {-795, 100, 800, 600}},
        {"far off", {fullHd}, {5000, -300, 800, 600}, {0, 0, 800, 600}},
        {"no size", {fullHd}, {100, 1080, 0, 0}, {100, 0, 0, 0}},
        {"below the right monitor", {fullHd, right}, {2000, 1050, 800, 600}, {2000, 0, 800, 600}},
        {"beyond the right monitor", {fullHd, right}, {3195, 100, 400, 300}, {1920, 100, 400, 300}},
        {"across two monitors", {fullHd, right}, {1500, 100, 800, 600}, {1500, 100, 800, 600}},
        {"title bar on the monitor above",
         {fullHd, above},
         {100, -100, 800, 600},
         {100, -100, 800, 600}},
        {"no monitors", {}, {5000, 5000, 10, 10}, {5000, 5000, 10, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keepReachable(c.window, c.monitors), c.expected) << c.name;
}

TEST(WindowPlacement, WrittenKeysAndReadBack) {
    IniDocument ini;
    WindowPlacement placement;
    placement.top = 10;
    placement.left = -20;
    placement.width = 300;
    placement.height = 200;
    placement.state = WindowShowState::Maximized;
    placement.monitorCount = 2;
    placement.monitorNum = 1;
    writePlacement(ini, QStringLiteral("Main"), placement);
    // The order of the lines is part of the check, as are the key names and the stored form of the
    // values: Maximized is written as 2 and a negative left keeps its sign.
    const QStringList expected = {QStringLiteral("[Main]"),         QStringLiteral("MonitorNum=1"),
                                  QStringLiteral("MonitorCount=2"), QStringLiteral("State=2"),
                                  QStringLiteral("Height=200"),     QStringLiteral("Width=300"),
                                  QStringLiteral("Left=-20"),       QStringLiteral("Top=10"),
                                  QStringLiteral("IniExists=True")};
    EXPECT_EQ(ini.lines(), expected);

    // The fallback is a default placement, so the numbers checked below have to come from the
    // document.
    const auto read = readPlacement(ini, QStringLiteral("Main"), WindowPlacement{});
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->top, 10);
    EXPECT_EQ(read->left, -20);
    EXPECT_EQ(read->width, 300);
    EXPECT_EQ(read->height, 200);
    EXPECT_EQ(read->state, WindowShowState::Maximized);
    EXPECT_EQ(read->monitorCount, 2);
    EXPECT_EQ(read->monitorNum, 1);
    // A section that does not exist gives no value, even with a filled fallback.
    EXPECT_FALSE(readPlacement(ini, QStringLiteral("Other"), placement).has_value());
}

TEST(WindowPlacement, MissingOrWrongValuesKeepTheCurrentOnes) {
    IniDocument ini;
    // IniExists is accepted in capitals too. Only Top is usable here: Left is not a number, Width
    // is zero, State is out of range and Height is absent, so those four fall back one by one
    // without rejecting the whole section.
    for (const char* line : {"[Main]", "IniExists=TRUE", "Top=5", "Left=x", "Width=0", "State=7",
                             "[Off]", "IniExists=False", "Top=1"})
        ini.addLine(QString::fromLatin1(line));
    WindowPlacement current;
    current.top = 1;
    current.left = 2;
    current.width = 30;
    current.height = 40;
    current.state = WindowShowState::Minimized;
    const auto read = readPlacement(ini, QStringLiteral("Main"), current);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->top, 5);
    EXPECT_EQ(read->left, 2);
    EXPECT_EQ(read->width, 30);
    EXPECT_EQ(read->height, 40);
    EXPECT_EQ(read->state, WindowShowState::Minimized);
    // IniExists=False hides the section, although it holds a readable Top.
    EXPECT_FALSE(readPlacement(ini, QStringLiteral("Off"), current).has_value());
}

// Q_OBJECT gives the class its own name in the meta-object; without it the class would report
// itself as QWidget. The section name is that class name without its leading T. Because the class
// sits in a .cpp file, the .moc include at the end is needed.
class TSendMsg : public QWidget {
    Q_OBJECT
};

class FormPlacement : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Qt reads the platform when the application is constructed, so this has to come first.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps referring to argc and argv for as long as it lives, so they are
        // static.
        static int argc = 1;
        static char name[] = "ini_tests";
        static char* argv[] = {name, nullptr};
        if (!qApp)
            new QApplication(argc, argv);
    }

    void SetUp() override {
        placementFile = zvpath::join(dir.localDir(), QStringLiteral("ZV20Test.ini"));
        TFormIni::setfilename(placementFile);
    }
    // Clearing the name keeps later tests from using a file in this test's folder.
    void TearDown() override { TFormIni::setfilename({}); }

    TestDataDir dir;
    QString placementFile;
};

TEST_F(FormPlacement, SectionNames) {
    QWidget named;
    named.setObjectName(QStringLiteral("Main"));
    EXPECT_EQ(formsection(named), u"Main");
    EXPECT_EQ(formsection(TSendMsg()), u"SendMsg");
    EXPECT_EQ(formsection(QWidget()), u"QWidget");
}

TEST_F(FormPlacement, MaximizedWindowComesBackMaximized) {
    QWidget form;
    form.setObjectName(QStringLiteral("Main"));
    form.setGeometry(50, 60, 300, 200);
    form.showMaximized();
    QApplication::processEvents();
    // The saved position and size are those of the normal window, not of the maximized one, which
    // is why Left is 50 and Width 300 below.
    ASSERT_TRUE(saveform(form));

    IniDocument ini;
    ASSERT_TRUE(ini.open(placementFile));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Main"), QStringLiteral("State"), -1), 2);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Main"), QStringLiteral("Left"), -1), 50);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Main"), QStringLiteral("Width"), -1), 300);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Main"), QStringLiteral("MonitorCount"), -1), 1);

    QWidget restored;
    restored.setObjectName(QStringLiteral("Main"));
    ASSERT_TRUE(loadform(restored));
    EXPECT_TRUE(restored.windowState() & Qt::WindowMaximized);
    restored.show();
    // Leaving the maximized state shows whether the normal geometry was restored along with it.
    restored.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(restored.geometry(), QRect(50, 60, 300, 200));
}

TEST_F(FormPlacement, WindowOffTheScreenIsMovedBack) {
    IniDocument ini;
    // The result is ignored because the file does not exist yet; save() below creates it.
    ini.open(placementFile);
    for (const auto& [key, value] :
         {std::pair{"Left", 5000}, {"Top", 100}, {"Width", 300}, {"Height", 200}, {"State", 0}})
        ini.writeInteger(QStringLiteral("Main"), QString::fromLatin1(key), value);
    ini.writeBool(QStringLiteral("Main"), QStringLiteral("IniExists"), true);
    ASSERT_TRUE(ini.save());

    QWidget form;
    form.setObjectName(QStringLiteral("Main"));
    ASSERT_TRUE(loadform(form));
    // The left edge is taken from the screen in use rather than assumed to be 0. Only the left is
    // replaced, since top 100 is reachable.
    const QRect screen = monitorRects().front();
    EXPECT_EQ(form.geometry(), QRect(screen.left(), 100, 300, 200));
}

TEST_F(FormPlacement, WithoutStoredPlacementTheFormStaysAsDesigned) {
    QWidget form;
    form.setObjectName(QStringLiteral("Main"));
    form.setGeometry(10, 20, 300, 200);
    EXPECT_FALSE(loadform(form));
    EXPECT_EQ(form.geometry(), QRect(10, 20, 300, 200));
}

#include "placement_test.moc"
