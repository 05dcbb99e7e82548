/*
 * Runs the statistics thread through StatisticsRun, keeps the results it delivers and draws them
 * as bars and a line over shared categories. Data goes from m_results through the free drawchart()
 * into m_chart, from there into the two series and the text marks; switching the view repeats only
 * this part. Marks and axis labels depend on pixel positions, so they are placed after each
 * drawing and again whenever the plot area changes. The first showing of the window sets the
 * captions and starts a run.
 */
#include "apps/history/ui/timestat.h"

#include "apps/history/markplaces.h"
#include "shared/services/language.h"

#include <QActionGroup>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Colours of the chart: green bars, a blue line.
const QColor barColour(0x00, 0x80, 0x00);
const QColor lineColour(0x00, 0x00, 0xFF);

} // namespace

TTimeStatistics::TTimeStatistics(HistFilter& filter, const QString& historyPath, QWidget* parent,
                                 StatisticsOptions options)
    : QDialog(parent), m_statistik(filter, options) {
    setObjectName(QStringLiteral("TimeStatistics"));
    setWindowTitle(QStringLiteral("Time Statistics"));
    m_statistik.openhistory(historyPath);
    resize(900, 600);

    MainMenu1 = new QMenuBar(this);
    beenden1 = MainMenu1->addAction(QString());
    start1 = MainMenu1->addAction(QString());
    QMenu* mode1 = MainMenu1->addMenu(QString());
    mode1->setObjectName(QStringLiteral("mode1"));
    auto* views = new QActionGroup(this);
    // The group is exclusive, so checking one item unchecks the others and view() finds a single
    // answer. Its triggered signal does not come from setChecked(), hence the preset hour view
    // draws nothing yet.
    for (QAction** item : {&std1, &tag1, &week1, &monat1, &jahr1}) {
        *item = mode1->addAction(QString());
        (*item)->setCheckable(true);
        views->addAction(*item);
    }
    std1->setChecked(true);
    print1 = MainMenu1->addAction(QString());
    connect(beenden1, &QAction::triggered, this, &QDialog::accept);
    connect(start1, &QAction::triggered, this, &TTimeStatistics::startrun);
    connect(views, &QActionGroup::triggered, this, &TTimeStatistics::std1Click);
    connect(print1, &QAction::triggered, this, &TTimeStatistics::print1Click);

    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    QFont titleFont = chart->titleFont();
    titleFont.setPixelSize(24);
    chart->setTitleFont(titleFont);
    Series1 = new QBarSeries;
    Series1->setBarWidth(1.0);
    Series1Bars = new QBarSet(QString());
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, barColour.lighter(160));
    gradient.setColorAt(1, barColour);
    Series1Bars->setBrush(gradient);
    Series1Bars->setColor(barColour);
    Series1->append(Series1Bars);
    Series2 = new QLineSeries;
    Series2->setColor(lineColour);
    // A series must belong to the chart before an axis can be attached to it, and so must the
    // axis; the legend, too, has a marker only for what was added.
    chart->addSeries(Series1);
    chart->addSeries(Series2);
    // Bar b stands at value b; the labels sit on their bars' values, upright so that even
    // "23-24" fits under its bar.
    Categories = new QCategoryAxis;
    Categories->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    Categories->setLabelsAngle(-90);
    Categories->setGridLineVisible(false);
    chart->addAxis(Categories, Qt::AlignBottom);
    LeftAxis = new QValueAxis;
    LeftAxis->setGridLineVisible(false);
    LeftAxis->setLabelFormat(QStringLiteral("%.1f"));
    RightAxis = new QValueAxis;
    RightAxis->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(LeftAxis, Qt::AlignLeft);
    chart->addAxis(RightAxis, Qt::AlignRight);
    // Both series share the bottom axis but not the scale: the counts are read on the right, the
    // averages on the left.
    Series1->attachAxis(Categories);
    Series1->attachAxis(RightAxis);
    Series2->attachAxis(Categories);
    Series2->attachAxis(LeftAxis);
    // A click on a series' legend entry hides or shows that series.
    for (QLegendMarker* marker : chart->legend()->markers())
        connect(marker, &QLegendMarker::clicked, this, [marker] {
            marker->series()->setVisible(!marker->series()->isVisible());
            // Hiding a series also hides its legend marker, which would leave nothing to click to
            // bring it back; the struck-out name shows the hidden state instead.
            marker->setVisible(true);
            QFont font = marker->font();
            font.setStrikeOut(!marker->series()->isVisible());
            marker->setFont(font);
        });
    Chart1 = new QChartView(chart, this);
    Chart1->setRenderHint(QPainter::Antialiasing);
    // Marks are plain scene items that do not follow the axes, so a resized window or a wider axis
    // label needs them placed anew.
    connect(chart, &QChart::plotAreaChanged, this, &TTimeStatistics::placemarks);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(MainMenu1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(16);
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);
    layout->addWidget(Chart1);
    Button1 = new QPushButton(this);
    Button1->hide();
    // The run holds references to the bar and the button, so it can be built only once both exist.
    // Results are copied into m_results before drawchart(), which reads them from there.
    m_run =
        std::make_unique<StatisticsRun>(m_statistik, *ProgressBar1, *Button1,
                                        StatisticsRun::Hooks{.place = [this] { centrebutton(); },
                                                             .finished =
                                                                 [this] {
                                                                     m_results =
                                                                         m_statistik.getresults();
                                                                     drawchart();
                                                                 }});
}

// Members go in reverse order of declaration: m_run and its poller before m_statistik, which they
// refer to. The widgets are children of the dialog and outlive both.
TTimeStatistics::~TTimeStatistics() = default;

void TTimeStatistics::setCaptions() {
    setWindowTitle(langtext(230));
    beenden1->setText(langtext(101));
    start1->setText(langtext(224));
    // No member keeps this menu, so it is found by the object name given in the constructor; both
    // places must use the same name.
    findChild<QMenu*>(QStringLiteral("mode1"))->setTitle(langtext(221));
    const std::pair<QAction*, int> items[] = {{std1, 231},   {tag1, 232},  {week1, 233},
                                              {monat1, 267}, {jahr1, 234}, {print1, 802}};
    for (const auto& [item, text] : items)
        item->setText(langtext(text));
    Button1->setText(langtext(10));
    // These two names last only until the first drawing, which takes them from the chart's own
    // titles.
    Series1Bars->setLabel(langtext(243));
    Series2->setName(langtext(242));
}

void TTimeStatistics::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_firstActivation)
        return;
    // A show event comes after every hiding as well; the flag keeps a window shown again from
    // losing its chart and counting anew.
    m_firstActivation = false;
    clearseries();
    // The captions must precede the run, since startrun() centres the cancel button and its size
    // follows from its text.
    setCaptions();
    startrun();
}

void TTimeStatistics::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    centrebutton();
}

// The button is in no layout and has to be moved by hand, at the start of a run and on every
// resize. In a window 900 wide, a button 100 wide starts at 450 - 50 = 400. Raising it keeps the
// chart from covering it.
void TTimeStatistics::centrebutton() {
    Button1->adjustSize();
    Button1->move(width() / 2 - Button1->width() / 2, MainMenu1->height() + 24);
    Button1->raise();
}

// Only the values go; the series keep their axes, colours and legend markers.
void TTimeStatistics::clearseries() {
    Series1Bars->remove(0, Series1Bars->count());
    Series2->clear();
}

// While a run is still being polled this does nothing, so the menu item may be chosen at any time.
void TTimeStatistics::startrun() { m_run->start(); }

void TTimeStatistics::PollerTimer() { m_run->poll(); }

// Hours is the answer when none of the other four items is checked. Note that jahr1 stands for the
// single days of a year, not for years.
TimeView TTimeStatistics::view() const {
    if (tag1->isChecked())
        return TimeView::Weekdays;
    if (week1->isChecked())
        return TimeView::Weeks;
    if (monat1->isChecked())
        return TimeView::Months;
    if (jahr1->isChecked())
        return TimeView::Days;
    return TimeView::Hours;
}

void TTimeStatistics::std1Click(QAction* clicked) {
    // The menu has already checked the item, but a direct call has not, and drawchart() asks
    // view() for the checked one.
    clicked->setChecked(true);
    drawchart();
}

void TTimeStatistics::drawchart() {
    // The chart is kept as a member because placemarks() needs the bar values again long after
    // this drawing.
    m_chart = ::drawchart(m_results, view());
    clearseries();
    QChart* chart = Chart1->chart();
    chart->setTitle(m_chart.title.join(QStringLiteral("<br>")));
    Series1Bars->setLabel(m_chart.barsTitle);
    Series2->setName(m_chart.lineTitle);
    LeftAxis->setTitleText(m_chart.leftAxisTitle);
    RightAxis->setTitleText(m_chart.rightAxisTitle);

    QStringList labels;
    double largest = 0;
    QList<qreal> counts;
    QList<QPointF> points;
    // One index serves bar and point of a bucket, so the line must have at least as many entries
    // as there are bars.
    for (size_t b = 0; b < m_chart.bars.size(); ++b) {
        labels << m_chart.bars[b].label;
        counts << m_chart.bars[b].value;
        largest = std::max(largest, m_chart.bars[b].value);
        // The line's marks show one decimal, as the title does.
        points << QPointF(static_cast<qreal>(b), std::round(m_chart.line[b].value * 10) / 10);
    }
    Series1Bars->append(counts);
    Series2->append(points);
    m_labels = labels;
    // Half a unit on each side leaves room for the full width of the outer bars: 24 bars stand at
    // 0 to 23 and the axis runs from -0.5 to 23.5.
    Categories->setRange(-0.5, labels.size() - 0.5);
    Series1->setLabelsVisible(false);
    LeftAxis->setRange(0, m_chart.leftMaximum);
    // A tenth of headroom leaves space above the highest bar, so 200 gives an axis up to 220.
    // Without any count the axis ends at 1, as a range from 0 to 0 has no extent.
    RightAxis->setRange(0, largest > 0 ? largest * 1.1 : 1);

    clearmarks();
    if (m_chart.marks) {
        for (size_t b = 0; b < m_chart.bars.size(); ++b) {
            // An empty bar has no share to show, and its point no average.
            if (m_chart.bars[b].value <= 0)
                continue;
            // As a child of the chart the mark is drawn and printed with it; the Z value lifts it
            // above bars and line.
            auto* mark = new QGraphicsSimpleTextItem(m_chart.bars[b].mark, chart);
            mark->setRotation(-90);
            mark->setZValue(10);
            m_barMarks.push_back(mark);
            m_markedBars.push_back(static_cast<int>(b));
            // One decimal where there is one, as the title shows the average.
            const double tenths = points[static_cast<int>(b)].y();
            // An average of 12.34 was rounded to 12.3 and is shown so, while 11.98 became 12.0 and
            // is shown as "12".
            auto* value = new QGraphicsSimpleTextItem(
                QString::number(tenths, 'f', tenths == std::floor(tenths) ? 0 : 1), chart);
            value->setBrush(lineColour);
            value->setZValue(10);
            m_lineMarks.push_back(value);
            m_markedPoints.push_back(static_cast<int>(b));
        }
    }
    // Called directly, because new values may leave the plot area unchanged and then no signal
    // would come.
    placemarks();
}

// Deleting an item also takes it out of the chart's scene. All four lists are emptied together,
// since entry i of each belongs to the same bucket.
void TTimeStatistics::clearmarks() {
    for (QGraphicsSimpleTextItem* mark : m_barMarks)
        delete mark;
    for (QGraphicsSimpleTextItem* mark : m_lineMarks)
        delete mark;
    m_barMarks.clear();
    m_markedBars.clear();
    m_lineMarks.clear();
    m_markedPoints.clear();
}

void TTimeStatistics::labelbars() {
    const QRectF plot = Chart1->chart()->plotArea();
    for (const QString& label : Categories->categoriesLabels())
        Categories->remove(label);
    if (m_labels.isEmpty() || plot.width() <= 0)
        return;
    // Where the bars are narrower than a label, only every n-th bar is labelled, so that no
    // label runs into the next.
    const double perBar = plot.width() / m_labels.size();
    // The chart shortens an upright label unless its bar range is about twice the line height.
    const int needed = 2 * QFontMetrics(Categories->labelsFont()).height();
    // With 53 bars on 600 pixels a bar has about 11.3; a line height of 15 needs 30, and 30 / 11.3
    // rounds up to 3. Bars 2, 5, 8 and so on are then labelled.
    const int every = std::max(1, static_cast<int>(std::ceil(needed / perBar)));
    // Counting from the every-th bar keeps the first label off the corner of the left axis.
    for (int b = every - 1; b < m_labels.size(); b += every)
        Categories->append(m_labels[b], b);
}

void TTimeStatistics::placemarks() {
    labelbars();
    QChart* chart = Chart1->chart();
    const QRectF plot = chart->plotArea();
    // Each bar's mark stands upright on its bar, above it or else inside its top; each point's
    // mark sits above its point, else below, right or left of it, else above its bar's mark in
    // the bar's column. Bar and point of one bucket take their places before the next bucket's,
    // so that where marks crowd, every bucket thins alike rather than the line losing all of
    // its marks to the bars.
    std::vector<std::vector<QRectF>> places;
    std::vector<QGraphicsSimpleTextItem*> items;
    for (size_t i = 0; i < m_barMarks.size(); ++i) {
        const auto bar = static_cast<size_t>(m_markedBars[i]);
        const QPointF top = chart->mapToPosition(
            QPointF(static_cast<qreal>(bar), m_chart.bars[bar].value), Series1);
        // The rectangle is that of the unturned text, so width and height swap below: a text 30
        // wide and 14 high takes a column 14 wide and 30 high, centred by moving 7 to the left.
        const QRectF text = m_barMarks[i]->boundingRect();
        const double left = top.x() - text.height() / 2;
        const QRectF aboveBar(left, top.y() - 4 - text.width(), text.height(), text.width());
        places.push_back({aboveBar, QRectF(left, top.y() + 4, text.height(), text.width())});
        items.push_back(m_barMarks[i]);

        const QGraphicsSimpleTextItem* value = m_lineMarks[i];
        const QPointF point = chart->mapToPosition(Series2->at(m_markedPoints[i]), Series2);
        const QSizeF size = value->boundingRect().size();
        const double centred = point.x() - size.width() / 2;
        const double middle = point.y() - size.height() / 2;
        places.push_back({QRectF(QPointF(centred, point.y() - 3 - size.height()), size),
                          QRectF(QPointF(centred, point.y() + 3), size),
                          QRectF(QPointF(point.x() + 4, middle), size),
                          QRectF(QPointF(point.x() - 4 - size.width(), middle), size),
                          QRectF(QPointF(centred, aboveBar.top() - 3 - size.height()), size)});
        items.push_back(m_lineMarks[i]);
    }
    constexpr double gap = 2;
    // Each entry of the answer is the index of the place taken by the item of the same position,
    // or negative if none was free; places and items must therefore be filled in step.
    const std::vector<int> chosen = ::placemarks(places, plot, gap);
    for (size_t k = 0; k < items.size(); ++k) {
        // Set both ways, so that a mark hidden in a small window reappears once there is room.
        items[k]->setVisible(chosen[k] >= 0);
        if (chosen[k] < 0)
            continue;
        const QRectF place = places[k][static_cast<size_t>(chosen[k])];
        // An upright text turns about its origin, which then lies at its place's lower left.
        items[k]->setPos(items[k]->rotation() != 0 ? place.bottomLeft() : place.topLeft());
    }
}

bool TTimeStatistics::printto(QPagedPaintDevice& device) {
    // The orientation has to be set before painting begins, so that the painter's viewport already
    // has the landscape size.
    device.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRect page = painter.viewport();
    // The view is printed as it stands on the screen, scaled to the page with its proportions
    // kept; a series hidden through the legend is missing on paper too.
    Chart1->render(&painter, QRectF(page), Chart1->viewport()->rect());
    return painter.end();
}

void TTimeStatistics::print1Click() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printto(printer);
}
