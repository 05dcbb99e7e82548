/*
 * Checks that texts are not cut off in the filter, grid options, cross table and performance
 * dialogs and in the export message. SetUp writes settings, history and event data to a test
 * folder, and open() builds a main window with a fixed clock. Its showModal shows a dialog, hands
 * it to onModal and then rejects it, so a test does its work on a modal dialog inside that
 * callback. Timer handlers are called directly, so the tests decide when a job advances.
 */
#include "apps/history/ui/crosstable.h"
#include "apps/history/ui/exportcontrol.h"
#include "apps/history/ui/gridoptionsdialog.h"
#include "apps/history/ui/histfilterdialog.h"
#include "apps/history/ui/histmain.h"
#include "apps/history/ui/perfstat.h"
#include "platform/presencelock.h"
#include "platform/zvpath.h"
#include "shared/link/eventfilename.h"
#include "shared/link/settingsfiles.h"
#include "shared/model/zvbasic.h"
#include "shared/services/inidocument.h"
#include "tests/history/historyfixture.h"
#include "tests/support/clippedtext.h"
#include "tests/support/guiapplication.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr double fixedNow = 45000.6; // 15 March 2023, 14:24

void saveShot(QWidget& widget, const QString& name) {
    // Pending layout and paint events run first, so that the picture shows the widget as it now
    // stands.
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    widget.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + name);
}

// The history viewer's dialogs, each opened from the main window at the size it opens with, on
// a month of a busy plant: eight-digit TANs, three-digit zones and stations, six-digit
// destinations, and a zone that ran the whole month, so that its share reads 100.00 %.
class HistoryDialogs : public testing::Test {
  protected:
    void SetUp() override {
        pinCheckFont(guiApplication());
        IniDocument ini;
        ini.open(settingsfiles::settingsPath(dir.localDir()));
        ini.writeString(QStringLiteral("Directorys"), QStringLiteral("Datafolder"), dir.dataDir());
        ini.writeString(QStringLiteral("Zone1"), QStringLiteral("Com"), QStringLiteral("1"));
        // A fatal failure in SetUp keeps the test body from running, so no window opens on
        // half-written settings.
        ASSERT_TRUE(ini.save());
        ASSERT_TRUE(frontEnd.hold(dir.localDir(), QStringLiteral("ZV20FrontEnd")));
        QFile::copy(QStringLiteral(ZELVA_PROGRAM_FOLDER "/zv20language.zvw"),
                    zvpath::join(dir.localDir(), QStringLiteral("zv20language.zvw")));
        const double february = *encodeDateTime({2023, 2, 1, 0, 0, 0, 0});
        const uint16_t stations[] = {0xC8FD, 0x0381, 0x7FEE, 0x0C12};
        const uint32_t destinations[] = {0xFD0123, 0xABCDEF, 0x12345, 0xC8FD01};
        // The remainders walk through all 16 pairs of sender and receiver every 16 transports. For
        // k = 6, from is 2 and to is 1, so 0x7FEE sends to 0x0381; for k = 5 both are 1 and a
        // station sends to itself.
        for (uint32_t k = 1; k <= 400; ++k) {
            // The last start lies 400 × 0.0697 = 27.88 days after 1 February, so the whole history
            // stays within the 28 days of the month.
            transport t = arrived(12'345'000 + k, february + k * 0.0697 + 0.000123);
            const size_t from = k % 4;
            const size_t to = (k / 4) % 4;
            t.sendstation = stations[from];
            t.reportdev = stations[from];
            t.reportword = stations[to];
            t.deststation = stations[to];
            t.dest[0] = destinations[from];
            t.dest[3] = destinations[to];
            // Every seventh transport was stuck in a tube for a while.
            t.error = static_cast<int16_t>(k % 7 == 0 ? 68 : -1);
            history.add(t);
        }
        history.write(zvpath::join(dir.dataDir(), QStringLiteral("JobHist20.zvw")));
        // Zone 200 operating through the whole of February.
        const double lastSecond = *encodeDateTime({2023, 2, 28, 23, 59, 59, 0});
        QByteArray bytes;
        // State 5 at the first instant and state 0 in the last second bracket the month. The
        // address 0xC801 carries the zone in its high byte, 0xC8 = 200.
        for (auto [state, time] : {std::pair{5u, february}, std::pair{0u, lastSecond}}) {
            event20 e{};
            e.address = 0xC801;
            e.type = 11;
            e.value1 = state;
            e.time = time;
            // Computed last, because it is taken from the record with its other fields already
            // set.
            e.check = event20CheckByte(e);
            bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
        }
        dir.writeFile(QStringLiteral("Data/Event-Data/") + eventFileName(eventMonthOf(february)),
                      bytes);
    }

    std::unique_ptr<TMain> open() {
        // The callbacks that capture this use the fixture's members, so the window must not
        // outlive the fixture. The tests keep it in a local variable, which is gone before the
        // fixture is.
        HistoryOptions options;
        options.now = [] { return fixedNow; };
        options.notice = [](const QString&) {};
        // Uses show() and not exec(), so no nested event loop waits for a user. A dialog that the
        // callback has already closed is not rejected a second time.
        options.showModal = [this](QDialog& dialog) {
            dialog.show();
            if (onModal)
                onModal(dialog);
            if (dialog.isVisible())
                dialog.reject();
        };
        options.exports.savepath = [this](const QString&, const QString&) {
            return zvpath::join(dir.root(), QStringLiteral("export.xlsx"));
        };
        options.exports.notice = [](const QString&) {};
        options.performance.now = [] { return fixedNow; };
        options.performance.notice = [](const QString&) {};
        auto window = std::make_unique<TMain>(std::move(options));
        window->resize(1300, 600);
        window->show();
        // One tick by hand, then a wait for the page, so that dialogs open over a loaded history.
        window->UpdateTimerTimer();
        EXPECT_TRUE(window->waitForPage());
        return window;
    }

    // Declared first and so destroyed last, after the lock that SetUp takes in its folder.
    TestDataDir dir;
    PresenceLock frontEnd;
    HistoryBuilder history;
    std::function<void(QDialog&)> onModal;
};

// Runs a statistics window's job to its end by its own poller.
template <typename Window> void finish(Window& w) {
    QElapsedTimer timer;
    timer.start();
    // The limit of 10,000 ms turns a job that never ends into a failed check instead of a hanging
    // test.
    while (w.running() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents();
        w.PollerTimer();
    }
    EXPECT_FALSE(w.running());
}

// The name labels failures and becomes part of the picture's file name, so two cases with one name
// would overwrite each other's picture.
struct DialogCase {
    const char* name;
    std::function<void(TMain&)> open;
    // Brings the dialog to what an operator reads in it: a finished run, a chosen mode.
    std::function<void(QDialog&)> fill;
};

// An ASSERT inside a fill callback leaves only that callback; the picture and the text check still
// follow.
TEST_F(HistoryDialogs, EveryDialogShowsItsTextsWholeAtItsDefaultSize) {
    const DialogCase cases[] = {
        {"filter", [](TMain& w) { w.Filter1Click(); }, [](QDialog&) {}},
        {"gridoptions", [](TMain& w) { w.ColumnSettings1Click(); }, [](QDialog&) {}},
        {"crosstable-destinations", [](TMain& w) { w.CrossTable1Click(); },
         [](QDialog& d) {
             auto& table = static_cast<TCrossTable&>(d);
             table.Start1->trigger();
             finish(table);
             ASSERT_GT(table.AdvStringGrid1->model()->columnCount(), 5);
         }},
        {"crosstable-stations", [](TMain& w) { w.CrossTable1Click(); },
         [](QDialog& d) {
             auto& table = static_cast<TCrossTable&>(d);
             // The mode is chosen before the run starts, so the finished table belongs to it.
             table.Device1->trigger();
             table.Start1->trigger();
             finish(table);
             ASSERT_GT(table.AdvStringGrid1->model()->columnCount(), 5);
         }},
        {"performance", [](TMain& w) { w.PerformanceStatistics1Click(); },
         [](QDialog& d) {
             auto& p = static_cast<TPerformanceStat&>(d);
             p.Button2->click();
             // Calls the handler itself while its timer is active, at most 1000 times, without
             // waiting for real intervals.
             for (int tick = 0; tick < 1000 && p.Statistik.isActive(); ++tick)
                 p.StatistikTimer();
             ASSERT_GE(p.AdvStringGrid1->rowCount(), 2);
         }},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        bool shown = false;
        // Set anew on each pass, because it captures that pass's shown and c by reference. The
        // flag catches a menu action that opens no dialog, which would otherwise pass unchecked.
        onModal = [&](QDialog& dialog) {
            shown = true;
            c.fill(dialog);
            saveShot(dialog, QStringLiteral("history-dialog-%1.png").arg(QLatin1String(c.name)));
            const auto clipped = clippedTexts(dialog);
            EXPECT_TRUE(clipped.isEmpty()) << describeAll(clipped).toStdString();
        };
        c.open(*w);
        EXPECT_TRUE(shown);
    }
}

TEST_F(HistoryDialogs, ExportMessageShowsItsTextsWhole) {
    auto w = open();
    THistExport& exporter = *w->exporter();
    exporter.Export1Click();
    TZVMsg& message = exporter.message();
    // Ticked by hand, so the message is up without waiting for its timer; the next line stops the
    // test if it is not.
    message.Timer1Timer();
    ASSERT_TRUE(message.isVisible());
    saveShot(message, QStringLiteral("history-dialog-export.png"));
    const auto clipped = clippedTexts(message);
    EXPECT_TRUE(clipped.isEmpty()) << describeAll(clipped).toStdString();
    message.Button1Click();
    // Polls the export on to its end before the window is destroyed; the bound keeps a stuck
    // export from hanging the test.
    for (int tick = 0; tick < 100000 && exporter.running(); ++tick)
        exporter.ExportPollerTimer();
}

} // namespace
