/*
 * Runs the history window's exports, printing and performance statistics from a menu action to the
 * finished file, then reads that file back. The fixture puts settings, a language table and 300
 * transports into a test data folder, and open() builds the window on a fixed clock with callbacks
 * in place of dialogs, so nothing waits for a user. The callbacks look up target and onModal when
 * they are called, so a test may set both after open(). Tests that need more history write it
 * before open(). Long jobs are stepped by calling their timer handlers directly.
 */
#include "apps/history/exportrows.h"
#include "apps/history/ui/exportcontrol.h"
#include "apps/history/ui/histmain.h"
#include "apps/history/ui/perfstat.h"
#include "apps/history/ui/transportmodel.h"
#include "platform/presencelock.h"
#include "platform/zvpath.h"
#include "shared/link/eventfilename.h"
#include "shared/link/settingsfiles.h"
#include "shared/model/zvbasic.h"
#include "shared/services/inidocument.h"
#include "tests/history/historyfixture.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testfiles.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr double fixedNow = 45000.6; // 15 March 2023, 14:24

// The results of mkpath and save are not asserted, so a picture that could not be written does not
// fail a test.
void saveShot(QWidget& widget, const QString& name) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    widget.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + name);
}

// The final "-" sends the text to standard output and -layout keeps the arrangement of the page.
// If the tool does not start, the result is an empty string, so the contains() checks of the
// callers fail.
QString pdftext(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

class ExportWindow : public testing::Test {
  protected:
    void SetUp() override {
        guiApplication();
        IniDocument ini;
        ini.open(settingsfiles::settingsPath(dir.localDir()));
        ini.writeString(QStringLiteral("Directorys"), QStringLiteral("Datafolder"), dir.dataDir());
        ini.writeString(QStringLiteral("Zone1"), QStringLiteral("Com"), QStringLiteral("1"));
        ASSERT_TRUE(ini.save());
        ASSERT_TRUE(frontEnd.hold(dir.localDir(), QStringLiteral("ZV20FrontEnd")));
        QFile::copy(QStringLiteral(ZELVA_PROGRAM_FOLDER "/zv20language.zvw"),
                    zvpath::join(dir.localDir(), QStringLiteral("zv20language.zvw")));
        // The steps of 0.01 day are 14.4 minutes, so the 300 transports spread over three days,
        // from 13 to 16 February 2023. The performance test relies on them lying in the month
        // before fixedNow.
        for (uint32_t k = 1; k <= 300; ++k)
            history.add(arrived(k, fixedNow - 30 + k * 0.01));
        history.write(zvpath::join(dir.dataDir(), QStringLiteral("JobHist20.zvw")));
    }

    std::unique_ptr<TMain> open() {
        HistoryOptions options;
        options.now = [] { return fixedNow; };
        options.notice = [this](const QString& text) { notices << text; };
        // Stands in for a modal loop: the dialog is shown, onModal works on it synchronously, and
        // a dialog still open afterwards is rejected. Control therefore returns to the window even
        // when a test sets no onModal.
        options.showModal = [this](QDialog& dialog) {
            dialog.show();
            if (onModal)
                onModal(dialog);
            if (dialog.isVisible())
                dialog.reject();
        };
        // An empty target plays the user who cancels the file dialog.
        options.exports.savepath = [this](const QString&, const QString&) { return target; };
        options.exports.notice = [this](const QString& text) { notices << text; };
        // Returning true accepts the print dialog. The printer is redirected to a PDF file first,
        // so the test can read the printed page.
        options.exports.printdialog = [this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf());
            return true;
        };
        options.performance.now = [] { return fixedNow; };
        options.performance.notice = [this](const QString& text) { notices << text; };
        options.performance.savepath = [this] { return target; };
        options.performance.printdialog = options.exports.printdialog;
        auto window = std::make_unique<TMain>(std::move(options));
        window->resize(1300, 600);
        window->show();
        // The first update is made by hand and its page awaited, so a test starts with a filled
        // grid instead of depending on when the timer fires.
        window->UpdateTimerTimer();
        EXPECT_TRUE(window->waitForPage());
        return window;
    }
    QString file(const QString& name) const { return zvpath::join(dir.root(), name); }
    QString pdf() const { return file(QStringLiteral("print.pdf")); }
    static void trigger(TMain& w, const char* name) {
        w.findChild<QAction*>(QLatin1String(name))->trigger();
    }
    // The tick limit keeps an export that does not finish from hanging the test. Reaching it
    // raises no failure here, which is why callers check joblock() afterwards.
    static void runexport(TMain& w) {
        for (int tick = 0; tick < 10000 && w.exporter()->running(); ++tick)
            w.exporter()->ExportPollerTimer();
    }

    TestDataDir dir;
    PresenceLock frontEnd;
    HistoryBuilder history;
    QStringList notices;
    std::optional<QString> target;
    std::function<void(QDialog&)> onModal;
};

TEST_F(ExportWindow, CsvFromTheMenuHoldsTheWholeHistoryAndReleasesTheLock) {
    auto w = open();
    target = file(QStringLiteral("all.csv"));
    // The first step runs at once: a small history is written whole by it.
    trigger(*w, "CSVExport1");
    runexport(*w);
    EXPECT_FALSE(w->joblock());
    const QList<QByteArray> lines = fileContent(*target).split('\n');
    // Splitting at the line feed leaves one empty piece behind the last one: 1 title line + 300
    // transports + 1 empty piece = 302.
    EXPECT_EQ(lines.size(), 302); // titles, 300 transports, nothing after the last CR LF
    // The record at offset 108 is record number 2.
    EXPECT_TRUE(lines[1].startsWith("2;Z3;00000001;"));
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(ExportWindow, PagingWaitsWhileAnExportRunsAndTheStatisticsItemsDoNothing) {
    auto w = open();
    const int rows = w->paging().rows();
    // One page back from the newest, so that a refresh would move the grid as well.
    QTest::keyClick(w->AdvStringGrid1, Qt::Key_PageUp);
    ASSERT_TRUE(w->waitForPage());
    // A page step keeps one row in common, so it moves by rows - 1. With 20 rows the bottom
    // transport goes from 300 to 281, which is 300 - 20 + 1.
    const uint32_t shown = static_cast<uint32_t>(300 - rows + 1);
    ASSERT_EQ(w->model().record(rows).tan, shown);
    int modals = 0;
    onModal = [&](QDialog&) { ++modals; };
    trigger(*w, "EXCELExport1");
    // Unlike the small CSV export, the spreadsheet is still running after the trigger, which gives
    // the test a span in which the lock is held. No target is set, and the lock must still be
    // released at the end.
    ASSERT_TRUE(w->joblock());
    QTest::keyClick(w->AdvStringGrid1, Qt::Key_PageUp);
    ASSERT_TRUE(w->waitForPage());
    EXPECT_EQ(w->model().record(rows).tan, shown);
    w->refreshpage(true);
    ASSERT_TRUE(w->waitForPage());
    EXPECT_EQ(w->model().record(rows).tan, shown);
    for (const char* item : {"CrossTable1", "TimeStatistics1", "PerformanceStatistics1"})
        trigger(*w, item);
    EXPECT_EQ(modals, 0);
    runexport(*w);
    EXPECT_FALSE(w->joblock());
    QTest::keyClick(w->AdvStringGrid1, Qt::Key_End);
    ASSERT_TRUE(w->waitForPage());
    EXPECT_EQ(w->model().record(rows).tan, 300u);
}

TEST_F(ExportWindow, CancelledFileDialogLeavesTheWindowFree) {
    auto w = open();
    trigger(*w, "CSVExport1");
    EXPECT_FALSE(w->joblock());
    EXPECT_FALSE(w->exporter()->running());
}

TEST_F(ExportWindow, UnwritableCsvStopsWithAMessageAndReleasesTheLock) {
    auto w = open();
    // The folder "missing" is not created, so the file cannot be opened for writing.
    target = file(QStringLiteral("missing/all.csv"));
    trigger(*w, "CSVExport1");
    EXPECT_FALSE(w->joblock());
    EXPECT_FALSE(w->exporter()->running());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(langtext(291)));
}

TEST_F(ExportWindow, CancelWindowStopsTheSpreadsheetWhichOffersWhatWasBuilt) {
    // 6000 records are more than one step of 5002 takes, so the export is still unfinished when
    // Cancel is pressed.
    for (uint32_t k = 301; k <= 6000; ++k)
        history.add(arrived(k, fixedNow - 30));
    history.write(zvpath::join(dir.dataDir(), QStringLiteral("JobHist20.zvw")));
    auto w = open();
    target = file(QStringLiteral("part.xlsx"));
    trigger(*w, "EXCELExport1");
    EXPECT_TRUE(w->joblock());
    TZVMsg& message = w->exporter()->message();
    message.Timer1Timer();
    ASSERT_TRUE(message.isVisible());
    EXPECT_EQ(message.Label1->text(), langtext(287));
    saveShot(message, QStringLiteral("export-cancel.png"));
    // One step of 5002 records, then Cancel: the list built so far is saved.
    w->exporter()->ExportPollerTimer();
    message.Button1Click();
    runexport(*w);
    EXPECT_FALSE(w->joblock());
    ASSERT_TRUE(QFile::exists(*target));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl,sys\n"
                                 "print(openpyxl.load_workbook(sys.argv[1],read_only=True)"
                                 ".active.max_row)"),
                  *target});
    ASSERT_TRUE(python.waitForFinished(60000));
    // The sheet has two rows more than the 5002 records of the single step: 5002 + 2 = 5004. A
    // full export of the 6000 records would give a larger number.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), QStringLiteral("5004"));
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(ExportWindow, PrintOfTheMainWindowGoesToPdfAsText) {
    auto w = open();
    trigger(*w, "Print1");
    const QString text = pdftext(pdf());
    // QFile::copy does not overwrite, so the copy of an earlier run has to go first.
    QFile::remove(QStringLiteral(SCREENSHOT_FOLDER "/history-print.pdf"));
    QFile::copy(pdf(), QStringLiteral(SCREENSHOT_FOLDER "/history-print.pdf"));
    // The window goes on the page as a picture; its title line is text.
    EXPECT_TRUE(text.contains(langtext(100))) << text.toStdString();
    EXPECT_TRUE(text.contains(TZVBasic::getversion())) << text.toStdString();
    QProcess pages;
    pages.start(QStringLiteral("pdfinfo"), {pdf()});
    pages.waitForFinished(60000);
    // The line break in the pattern belongs to the check: without it, "Pages: 10" would match as
    // well.
    EXPECT_TRUE(QString::fromUtf8(pages.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
}

TEST_F(ExportWindow, PerformanceStatisticsWindowRunsBothPassesPrintsAndExports) {
    // Zone 3 operating for two hours in the previous month of the fixed day.
    const double day = *encodeDateTime({2023, 2, 10, 0, 0, 0, 0});
    history.add(arrived(1000, day + 0.5));
    history.write(zvpath::join(dir.dataDir(), QStringLiteral("JobHist20.zvw")));
    QByteArray bytes;
    // State 5 starts at 0.4 of the day, 09:36, and state 0 ends it two hours later at 11:36. The
    // extra transport of that day is set at noon.
    for (auto [state, time] : {std::pair{5u, day + 0.4}, std::pair{0u, day + 0.4 + 2.0 / 24}}) {
        event20 e{};
        e.address = 0x0301;
        e.type = 11;
        e.value1 = state;
        e.time = time;
        // The check byte is computed from the record as it stands, so it has to come after the
        // other fields are filled.
        e.check = event20CheckByte(e);
        bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
    }
    dir.writeFile(QStringLiteral("Data/Event-Data/") + eventFileName(eventMonthOf(day)), bytes);
    auto w = open();
    int peak = 0;
    onModal = [&](QDialog& dialog) {
        auto& p = static_cast<TPerformanceStat&>(dialog);
        // The window proposes the previous month of the fixed day, and February 2023 has 28 days.
        EXPECT_EQ(p.Edit1->text(), QStringLiteral("28"));
        p.DateTimePicker4->setTime(QTime(9, 0));
        p.Button2->click();
        // The end time of 9:00 is refused with a message and 15:00 is accepted. value(0) yields an
        // empty string when no notice came, so the check fails without reading past the list.
        EXPECT_EQ(notices.value(0), langtext(970));
        p.DateTimePicker4->setTime(QTime(15, 0));
        p.Button2->click();
        EXPECT_FALSE(p.Button2->isEnabled());
        // The statistics run in timer steps. Button2 stays disabled until the timer stops, and the
        // loop takes the place of the event loop.
        for (int tick = 0; tick < 1000 && p.Statistik.isActive(); ++tick)
            p.StatistikTimer();
        EXPECT_TRUE(p.Button2->isEnabled());
        // A failing ASSERT leaves only this lambda, not the test. The later check of target
        // notices that, because target is set near the end of the lambda.
        ASSERT_EQ(p.AdvStringGrid1->rowCount(), 2);
        EXPECT_EQ(p.AdvStringGrid1->item(1, 0)->text(), QStringLiteral("3"));
        // The 300 transports of the fixture lie in February too.
        EXPECT_EQ(p.AdvStringGrid1->item(1, 1)->text(), QStringLiteral("301"));
        // The widest percentage is shown whole in its column.
        const QTableWidget& grid = *p.AdvStringGrid1;
        EXPECT_EQ(grid.item(1, 2)->text(), QStringLiteral("100.00%"));
        EXPECT_LE(grid.fontMetrics().horizontalAdvance(grid.item(1, 2)->text()) + 6,
                  grid.columnWidth(2));
        saveShot(p, QStringLiteral("performance-statistics.png"));
        p.Peak->setChecked(true);
        // The count must lie strictly between 0 and 301: the peak block takes a part of the
        // transports, so the grid has really changed from the total of 301.
        peak = p.AdvStringGrid1->item(1, 1)->text().toInt();
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, 301);
        p.Button3->click();
        const QString text = pdftext(pdf());
        EXPECT_TRUE(text.contains(langtext(950))) << text.toStdString();
        EXPECT_TRUE(text.contains(langtext(968))) << text.toStdString();
        target = file(QStringLiteral("performance.xlsx"));
        p.Button4->click();
    };
    w->PerformanceStatistics1Click();
    ASSERT_TRUE(target && QFile::exists(*target));
    QProcess python;
    // Row 3 of the sheet is row 1 of the grid, below a heading row and the grid's own titles. The
    // expected output "3 3 n" means three rows, zone 3 and the peak count n.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl,sys\n"
                                 "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "print(ws.max_row, ws['A3'].value, ws['B3'].value)"),
                  *target});
    ASSERT_TRUE(python.waitForFinished(60000));
    // The file holds the grid as shown: the Peak block.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QStringLiteral("3 3 %1").arg(peak));
}

} // namespace
