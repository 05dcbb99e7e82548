/*
 * Runs the statistics windows on a real history file and checks what they show, saving screenshots
 * along the way. The fixture writes 241 records with known totals. A window starts its job from a
 * menu item or at its first showing, finish() polls until the job has ended, and then cells, bars,
 * marks or printed text are compared; no final result may be read before that. Further tests
 * cancel a long job, look for overlapping marks, and open the windows from the main window's menu.
 */
#include "apps/history/crosstablemodel.h"
#include "apps/history/ui/crosstable.h"
#include "apps/history/ui/histmain.h"
#include "apps/history/ui/timestat.h"
#include "platform/presencelock.h"
#include "shared/link/settingsfiles.h"
#include "shared/services/inidocument.h"
#include "tests/history/statisticsfixture.h"
#include "tests/support/clippedtext.h"
#include "tests/support/guiapplication.h"

#include <QAction>
#include <QBarSet>
#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QMenuBar>
#include <QPdfWriter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

void saveShot(QWidget& widget, const QString& name) {
    // The chart lays itself out on the event loop after a change.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    widget.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + name);
}

// Drives a window's poller by hand until its run has ended.
template <typename Window> bool finish(Window& w) {
    QElapsedTimer timer;
    timer.start();
    // Events and PollerTimer take turns until the window reports the end of its job. After ten
    // seconds the loop gives up, so the caller's check fails instead of the test hanging.
    while (w.running()) {
        if (timer.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents();
        w.PollerTimer();
    }
    return true;
}

class StatisticsWindows : public StatisticsFixture, public testing::Test {
  protected:
    void SetUp() override {
        pinCheckFont(guiApplication());
        loadProgramLanguage();
        // Two stations sending to each other through the day, a third one rarely.
        const double monday = stamp(2024, 3, 4);
        // One transport every half hour, 48 a day, fills 240 / 48 = 5 days from Monday to Friday,
        // so each hour of the day gets 2 * 5 = 10. Each third one goes back, which makes 80
        // against 160 the other way.
        for (int k = 0; k < 240; ++k) {
            const bool back = k % 3 == 0;
            history.add(trip(monday + k / 48.0, 30 + k % 90, back ? 0x0207 : 0x0105,
                             back ? 0x0105 : 0x0207, back ? 0x22 : 0x11, back ? 0x11 : 0x22));
        }
        // Monday plus 2.5 days is Wednesday at 12:00. This lifts the total to 241, the 12 o'clock
        // bar to 11 and Wednesday's to 49.
        history.add(trip(monday + 2.5, 600, 0x0300, 0x0105, 0x33, 0x11));
        writehistory();
    }
};

TEST_F(StatisticsWindows, CrossTableCountsStationsAndDestinationsAndPrints) {
    TCrossTable w(filter, historyPath());
    w.resize(640, 360);
    w.show();
    EXPECT_EQ(w.windowTitle(), langtext(220));
    EXPECT_TRUE(w.Destination1->isChecked());
    w.Device1->trigger();
    EXPECT_TRUE(w.Device1->isChecked());
    EXPECT_FALSE(w.Destination1->isChecked());
    w.Start1->trigger();
    EXPECT_TRUE(w.ProgressBar1->isVisible());
    EXPECT_TRUE(w.Button1->isVisible());
    ASSERT_TRUE(finish(w));
    EXPECT_FALSE(w.ProgressBar1->isVisible());
    const CrossTableModel& m = w.model();
    ASSERT_EQ(m.keycount(), 3);
    EXPECT_EQ(m.celltext(2, 0), QStringLiteral("Z1 S5"));
    EXPECT_EQ(m.celltext(3, 0), QStringLiteral("Z2 S7"));
    EXPECT_EQ(m.celltext(4, 0), QStringLiteral("Z3 S0"));
    // Columns send and rows receive. Headings and totals come first, so the first key is at 2. The
    // counts 160, 80 and 1 give the 241 in cell 1, 1.
    EXPECT_EQ(m.celltext(2, 3), QStringLiteral("160")); // Z1 S5 -> Z2 S7
    EXPECT_EQ(m.celltext(3, 2), QStringLiteral("80"));
    EXPECT_EQ(m.celltext(4, 2), QStringLiteral("1"));
    EXPECT_EQ(m.celltext(1, 1), QStringLiteral("241"));
    saveShot(w, QStringLiteral("crosstable-stations.png"));

    // Destinations after a switch back; the header texts follow the item at drawing time.
    w.Destination1->trigger();
    w.Start1->trigger();
    ASSERT_TRUE(finish(w));
    EXPECT_EQ(w.model().celltext(2, 0), QStringLiteral("11"));
    EXPECT_EQ(w.model().celltext(2, 3), QStringLiteral("160")); // 0x11 -> 0x22
    saveShot(w, QStringLiteral("crosstable-destinations.png"));

    const QString pdf = zvpath::join(dir.root(), QStringLiteral("crosstable.pdf"));
    {
        // The block destroys the writer before pdftotext opens the file, so nothing of the
        // document can still be held back in it.
        QPdfWriter writer(pdf);
        EXPECT_TRUE(w.printto(writer));
    }
    QProcess text;
    // The dash sends the text to standard output. If the tool cannot be started, waitForFinished
    // returns false and the test ends there.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Zelva"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("241"))) << printed.toStdString();
}

TEST_F(StatisticsWindows, CrossTableCancelDrawsThePartialCount) {
    for (int k = 0; k < 200'000; ++k)
        history.add(trip(stamp(2024, 3, 4, 5), 10));
    writehistory();
    TCrossTable w(filter, historyPath(), nullptr, StatisticsOptions{.blockRecords = 1});
    w.show();
    w.Start1->trigger();
    w.Start1->trigger(); // a second start while running does nothing
    QElapsedTimer timer;
    timer.start();
    // A cancel before anything is counted would give 0, one that comes too late the full 200'000 +
    // 241. Waiting for 1 percent, with one record per read, puts the click between the two.
    while (w.statistik().progress() < 1 && timer.elapsed() < 5000)
        QCoreApplication::processEvents();
    EXPECT_TRUE(w.Button1->isVisible());
    EXPECT_TRUE(w.ProgressBar1->isVisible());
    w.Button1->click();
    ASSERT_TRUE(finish(w));
    EXPECT_FALSE(w.Button1->isVisible());
    EXPECT_FALSE(w.ProgressBar1->isVisible());
    const int total = w.model().celltext(1, 1).toInt();
    EXPECT_GT(total, 0);
    EXPECT_LT(total, 200'241);
}

TEST_F(StatisticsWindows, TimeStatisticsRunsAtFirstShowAndSwitchesViews) {
    TTimeStatistics w(filter, historyPath());
    w.resize(900, 560);
    w.show();
    EXPECT_TRUE(w.running());
    EXPECT_TRUE(w.Button1->isVisible());
    EXPECT_TRUE(w.ProgressBar1->isVisible());
    ASSERT_TRUE(finish(w));
    EXPECT_FALSE(w.Button1->isVisible());
    EXPECT_FALSE(w.ProgressBar1->isVisible());
    EXPECT_EQ(w.windowTitle(), langtext(230));
    EXPECT_EQ(w.results().totalcount, 241);
    // Hours: ten transports an hour, the bars and line follow the chart data.
    ASSERT_EQ(w.Series1Bars->count(), 24);
    ASSERT_EQ(w.Series2->count(), 24);
    EXPECT_EQ(w.Series1Bars->at(0), 10);
    EXPECT_EQ(w.Series1Bars->at(12), 11); // the third station's transport at 12:00
    EXPECT_NEAR(w.Series2->at(0).y(), w.chart().line[0].value, 0.051);
    // The series' own labels stay off because the marks are separate text items, which can be
    // placed or left out one by one.
    EXPECT_FALSE(w.Series2->pointLabelsVisible());
    EXPECT_EQ(w.lineMarks().size(), 24u);
    // Each bar's mark is its share of the view's transports: 10 of 241 in the first hour.
    ASSERT_EQ(w.barMarks().size(), 24u);
    // 10 / 241 is 4.149 and 11 / 241 is 4.564 percent, shown with two decimals.
    EXPECT_EQ(w.barMarks()[0]->text(), QStringLiteral("4.15 %"));
    EXPECT_EQ(w.barMarks()[12]->text(), QStringLiteral("4.56 %"));
    saveShot(w, QStringLiteral("timestat-hours.png"));
    EXPECT_TRUE(clippedTexts(w).isEmpty()) << describeAll(clippedTexts(w)).toStdString();

    const struct {
        QAction* item;
        int buckets;
        bool marks;
        const char* shot;
    } views[] = {{w.tag1, 7, true, "timestat-weekdays.png"},
                 {w.week1, 53, true, "timestat-weeks.png"},
                 {w.monat1, 12, true, "timestat-months.png"},
                 {w.jahr1, 366, false, "timestat-days.png"},
                 {w.std1, 24, true, "timestat-hours-again.png"}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.shot);
        v.item->trigger();
        EXPECT_TRUE(v.item->isChecked());
        // Switching the view draws from the results already held; no new job starts.
        EXPECT_FALSE(w.running());
        EXPECT_EQ(w.Series1Bars->count(), v.buckets);
        EXPECT_EQ(!w.lineMarks().empty(), v.marks);
        double sum = 0;
        for (int b = 0; b < w.Series1Bars->count(); ++b)
            sum += w.Series1Bars->at(b);
        // A transport falls into exactly one bucket of each view, so the bars add up to the same
        // total in all five.
        EXPECT_EQ(sum, 241);
        saveShot(w, QLatin1String(v.shot));
        EXPECT_TRUE(clippedTexts(w).isEmpty()) << describeAll(clippedTexts(w)).toStdString();
    }
    // Monday to Friday, 48 a day, and Wednesday's extra one.
    w.tag1->trigger();
    EXPECT_EQ(w.Series1Bars->at(0), 48);
    EXPECT_EQ(w.Series1Bars->at(2), 49);
    EXPECT_EQ(w.Series1Bars->at(5), 0);

    // A later showing starts no run.
    w.hide();
    w.show();
    EXPECT_FALSE(w.running());

    const QString pdf = zvpath::join(dir.root(), QStringLiteral("timestat.pdf"));
    QPdfWriter writer(pdf);
    EXPECT_TRUE(w.printto(writer));
}

// Where the window has more marks than room, some are left out; those it shows never touch.
// A year of traffic fills every bucket, with averages of three and four digits.
TEST_F(StatisticsWindows, TimeStatisticsMarksNeverOverlapAtTheDefaultSize) {
    const double newYear = stamp(2024, 1, 1);
    // Three transports a day at 7, 12 and 17 o'clock, shifted by up to 23 minutes, last from 95.3
    // to at most 1994.3 seconds. They add to the records of SetUp, whose traffic covers the
    // remaining hours.
    for (int day = 0; day < 366; ++day)
        for (int k = 0; k < 3; ++k)
            history.add(trip(newYear + day + (7 + 5 * k) / 24.0 + day % 24 / 1440.0,
                             95.3 + (day * 37 + k * 911) % 1900));
    writehistory();
    TTimeStatistics w(filter, historyPath());
    w.show();
    ASSERT_TRUE(finish(w));
    // The days view is absent because it has no marks on its line.
    const std::pair<QAction*, const char*> views[] = {
        {w.std1, "hours"}, {w.tag1, "weekdays"}, {w.week1, "weeks"}, {w.monat1, "months"}};
    for (const auto& [view, name] : views) {
        SCOPED_TRACE(name);
        view->trigger();
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        struct Drawn {
            QString text;
            QRectF where;
        };
        std::vector<Drawn> drawn;
        int points = 0;
        for (const auto* marks : {&w.barMarks(), &w.lineMarks()})
            for (const QGraphicsSimpleTextItem* mark : *marks)
                if (mark->isVisible()) {
                    drawn.push_back({mark->text(), mark->sceneBoundingRect()});
                    // The comparison adds 1 for a line mark and 0 for a bar mark. Without the
                    // check on points, a chart that hid its line marks altogether would pass.
                    points += marks == &w.lineMarks();
                }
        EXPECT_GT(points, 0) << "the line keeps some of its marks";
        // Bar and line marks are in one list, so a pair of different kinds is compared too;
        // starting b after a takes each pair once.
        for (size_t a = 0; a < drawn.size(); ++a)
            for (size_t b = a + 1; b < drawn.size(); ++b)
                EXPECT_FALSE(drawn[a].where.intersects(drawn[b].where))
                    << drawn[a].text.toStdString() << " and " << drawn[b].text.toStdString();
        // plotArea is in the chart's own coordinates while the marks were measured in the scene,
        // so it has to be mapped before the two can be compared.
        const QRectF plot = w.Chart1->chart()->mapRectToScene(w.Chart1->chart()->plotArea());
        for (const Drawn& d : drawn)
            EXPECT_TRUE(plot.contains(d.where)) << d.text.toStdString();
        saveShot(w, QStringLiteral("timestat-marks-%1.png").arg(QLatin1String(name)));
    }
}

class MainWindowStatistics : public StatisticsWindows {
  protected:
    void SetUp() override {
        StatisticsWindows::SetUp();
        IniDocument ini;
        // The test hands TMain no data folder, so the folder is put in the settings file before
        // the window is built.
        ini.open(settingsfiles::settingsPath(dir.localDir()));
        ini.writeString(QStringLiteral("Directorys"), QStringLiteral("Datafolder"), dir.dataDir());
        ini.writeString(QStringLiteral("Zone1"), QStringLiteral("Com"), QStringLiteral("1"));
        ASSERT_TRUE(ini.save());
        ASSERT_TRUE(frontEnd.hold(dir.localDir(), QStringLiteral("ZV20FrontEnd")));
        QFile::copy(QStringLiteral(ZELVA_PROGRAM_FOLDER "/zv20language.zvw"),
                    zvpath::join(dir.localDir(), QStringLiteral("zv20language.zvw")));
    }
    // As a member it keeps its hold through the test body, not just SetUp. It is destroyed before
    // the inherited dir, in whose folder it was taken.
    PresenceLock frontEnd;
};

TEST_F(MainWindowStatistics, MenuItemsOpenTheWindowsModallyOneAtATime) {
    QStringList shown;
    HistoryOptions options;
    options.now = [] { return 45000.6; };
    // The callback needs the window, but the window takes the callback at construction. The
    // pointer is therefore filled in afterwards, before a menu item is triggered.
    TMain* main = nullptr;
    options.showModal = [&](QDialog& dialog) {
        // Recorded before the inner trigger: if that opened a window, its name would follow here
        // and the list checked after time->trigger() would hold two.
        shown << dialog.objectName();
        // While a statistics window is open, the other statistics item does nothing.
        if (shown.size() == 1)
            main->findChild<QAction*>(QStringLiteral("CrossTable1"))->trigger();
        dialog.show();
        if (auto* t = qobject_cast<TTimeStatistics*>(&dialog)) {
            EXPECT_TRUE(finish(*t));
            EXPECT_EQ(t->results().totalcount, 241);
        }
        // Ends the dialog's turn, so that the other menu item works when it is triggered next.
        dialog.reject();
    };
    TMain w(std::move(options));
    main = &w;
    w.resize(1000, 500);
    w.show();
    auto* time = w.findChild<QAction*>(QStringLiteral("TimeStatistics1"));
    auto* cross = w.findChild<QAction*>(QStringLiteral("CrossTable1"));
    ASSERT_TRUE(time && cross);
    EXPECT_TRUE(time->isEnabled());
    EXPECT_TRUE(cross->isEnabled());
    time->trigger();
    EXPECT_EQ(shown, QStringList({QStringLiteral("TimeStatistics")}));
    cross->trigger();
    EXPECT_EQ(shown, QStringList({QStringLiteral("TimeStatistics"), QStringLiteral("CrossTable")}));
}

} // namespace
