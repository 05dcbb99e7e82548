/*
 * Tests the history window as a user meets it: paging, layout, auto update, column and filter
 * dialogs, the live zone and device grids, and its end when the main program is gone.
 * HistoryWindow prepares the folders and 300 transports, and open() shows the window with
 * callbacks that record messages and monitor starts and answer dialogs. LiveHistoryWindow adds a
 * small plant with a setup, a status file and an event. Tests change a file or press a key, call
 * the timer handler themselves, and wait for the page before reading the model. The last test uses
 * the model without a window.
 */
#include "apps/history/ui/gridoptionsdialog.h"
#include "apps/history/ui/histfilterdialog.h"
#include "apps/history/ui/histmain.h"
#include "apps/history/ui/transportmodel.h"
#include "platform/presencelock.h"
#include "platform/zvpath.h"
#include "shared/link/eventfiles.h"
#include "shared/link/passwordcheck.h"
#include "shared/link/presencenames.h"
#include "shared/link/settingsfiles.h"
#include "shared/link/setupccrecords.h"
#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupindex.h"
#include "shared/link/systemsetupfile.h"
#include "shared/model/statusfile.h"
#include "shared/services/inidocument.h"
#include "shared/ui/gfxpurge.h"
#include "shared/ui/gfxstatus.h"
#include "tests/history/historyfixture.h"
#include "tests/support/clippedtext.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testfiles.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double fixedNow = 45000.6;

void saveShot(QWidget& widget, const QString& name) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    widget.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + name);
}

class HistoryWindow : public testing::Test {
  protected:
    void SetUp() override {
        // The font is set before a window exists, because the tests of text room and row heights
        // measure with it.
        pinCheckFont(guiApplication());
        IniDocument ini;
        ini.open(settingsfiles::settingsPath(dir.localDir()));
        ini.writeString(QStringLiteral("Directorys"), QStringLiteral("Datafolder"), dir.dataDir());
        // The online PC reads the master file of the shared data folder.
        ini.writeString(QStringLiteral("Zone1"), QStringLiteral("Com"), QStringLiteral("1"));
        ASSERT_TRUE(ini.save());
        // The lock plays the running main program. A window that misses it for five ticks closes
        // itself, so the fixture holds it for the length of the test.
        ASSERT_TRUE(frontEnd.hold(dir.localDir(), presence::title(presence::mainProgram)));
        // The main program has copied the language table into the local data directory.
        QFile::copy(QStringLiteral(ZELVA_PROGRAM_FOLDER "/zv20language.zvw"),
                    zvpath::join(dir.localDir(), QStringLiteral("zv20language.zvw")));
        // The transports are 0.0001 day, or 8.64 seconds, apart, and the last lies about 1 hour 41
        // minutes before fixedNow. A TAN divisible by 3 gets error 5 and the others -1 for none,
        // which makes 100 errors among 300; the filter test counts on that.
        for (uint32_t k = 1; k <= 300; ++k) {
            transport t = arrived(k, fixedNow - 0.1 + k * 0.0001);
            t.error = static_cast<int16_t>(k % 3 == 0 ? 5 : -1);
            history.add(t);
        }
        history.write(historyPath());
    }

    // The history lies in the shared data folder, while the viewer's own settings lie in the local
    // one.
    QString historyPath() const {
        return zvpath::join(dir.dataDir(), QStringLiteral("JobHist20.zvw"));
    }
    QString iniPath() const {
        return zvpath::join(dir.localDir(), QStringLiteral("ZV20History.ini"));
    }

    std::unique_ptr<TMain> open() {
        HistoryOptions options;
        options.now = [] { return fixedNow; };
        // The monitor is not started. Its arguments are kept for the test, and true reports a
        // successful start.
        options.startMonitor = [this](const QString&, const QStringList& args) {
            started << args;
            return true;
        };
        options.notice = [this](const QString& text) { notices << text; };
        // typed is read when the question comes, so a test can change the answer between two
        // dialogs of the same window.
        options.askPassword = [this]() -> std::optional<QString> { return typed; };
        // No modal loop runs: onModal acts on the shown dialog, and one that it leaves open is
        // rejected, so the call returns in either case.
        options.showModal = [this](QDialog& dialog) {
            dialog.show();
            if (onModal)
                onModal(dialog);
            if (dialog.isVisible())
                dialog.reject();
        };
        auto window = std::make_unique<TMain>(std::move(options));
        window->resize(1300, 600);
        window->show();
        // This first tick loads the newest page. Waiting for it here lets the tests read the model
        // at once.
        window->UpdateTimerTimer();
        EXPECT_TRUE(window->waitForPage());
        return window;
    }

    // The selected row and the model's record() both count from 1, so the value is passed on
    // without an offset.
    uint32_t lastTan(const TMain& w) const { return w.model().record(w.paging().selected()).tan; }

    TestDataDir dir;
    PresenceLock frontEnd;
    HistoryBuilder history;
    QList<QStringList> started;
    QStringList notices;
    QString typed;
    std::function<void(QDialog&)> onModal;
};

TEST_F(HistoryWindow, StartsOnTheNewestPageWithTheBuiltInLayout) {
    auto w = open();
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("300"));
    const int rows = w->paging().rows();
    EXPECT_GT(rows, 5);
    // The selection starts on the bottom row, where the newest transport stands.
    EXPECT_EQ(w->paging().selected(), rows);
    EXPECT_EQ(lastTan(*w), 300u);
    EXPECT_EQ(w->AdvStringGrid1->columnWidth(6), 150);
    for (int column = 35; column < 41; ++column)
        EXPECT_TRUE(w->AdvStringGrid1->isColumnHidden(column));
    // The actual-events box can be ticked: a click on the live zone grid ticks it as well.
    EXPECT_TRUE(w->CheckBox5->isEnabled());
    EXPECT_FALSE(w->CheckBox5->isChecked());
    EXPECT_FALSE(w->CheckBox1->isChecked());
    // 12C in hexadecimal is 300, the TAN of the selected newest transport.
    EXPECT_TRUE(w->Memo1->toPlainText().contains(QStringLiteral("0000012C")));
    saveShot(*w, QStringLiteral("history-main.png"));
}

TEST_F(HistoryWindow, EveryTextOfTheWindowFitsItsRoom) {
    auto w = open();
    // Pending layout events are handled first, so the texts are measured against the final sizes.
    QCoreApplication::processEvents();
    saveShot(*w, QStringLiteral("history-main-fit.png"));
    const auto clipped = clippedTexts(*w);
    EXPECT_TRUE(clipped.isEmpty()) << describeAll(clipped).toStdString();
}

// The transport grid draws in its own small font; whatever font the window has, its rows are
// as high as that font needs, so that neither a small nor a large window font cuts or spreads
// the grid's rows.
TEST_F(HistoryWindow, GridRowsAreMeasuredWithTheGridsOwnFont) {
    QApplication& app = guiApplication();
    const QFont pinned = app.font();
    std::vector<int> heights;
    for (int points : {5, 9, 14}) {
        SCOPED_TRACE(points);
        QFont font = pinned;
        font.setPointSize(points);
        app.setFont(font);
        // The window is built after the application font has changed and is gone at the end of the
        // pass, so no size carries over to the next one.
        auto w = open();
        const QTableView& grid = *w->AdvStringGrid1;
        EXPECT_EQ(grid.font().family(), QStringLiteral("Arial"));
        EXPECT_EQ(grid.font().pointSize(), 8);
        const int row = grid.rowHeight(0);
        EXPECT_GE(row, grid.fontMetrics().height());
        // The frozen columns lie over the grid as a copy of their own; their rows go along.
        const auto* frozen = grid.findChild<QTableView*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(frozen, nullptr);
        EXPECT_EQ(frozen->rowHeight(0), row);
        heights.push_back(row);
    }
    // The application font outlives this test, so it is put back for the tests that follow.
    app.setFont(pinned);
    EXPECT_EQ(heights[0], heights[1]);
    EXPECT_EQ(heights[1], heights[2]);
}

// The page is as long as the grid has room for whole rows, the scroll bar under the columns
// counted: the newest transport, selected at the foot of the page, is never cut in half.
TEST_F(HistoryWindow, TheNewestRowIsShownWholeAboveTheScrollBar) {
    // Different heights leave a different remainder below the last whole row, so the page length
    // is not right merely by luck of one size.
    for (int height : {600, 437, 719}) {
        SCOPED_TRACE(height);
        auto w = open();
        w->resize(1300, height);
        QCoreApplication::processEvents();
        // The window opens at height 600 and is resized afterwards; the tick after the handled
        // events loads a page for the new height.
        w->UpdateTimerTimer();
        ASSERT_TRUE(w->waitForPage());
        QCoreApplication::processEvents();
        const QTableView& grid = *w->AdvStringGrid1;
        ASSERT_TRUE(grid.horizontalScrollBar()->isVisible());
        // last counts from 0 as the view does, while selected() counts from 1; hence last + 1 in
        // the check below.
        const int last = w->paging().rows() - 1;
        EXPECT_EQ(lastTan(*w), 300u);
        EXPECT_EQ(w->paging().selected(), last + 1);
        EXPECT_LE(grid.visualRect(grid.model()->index(last, 0)).bottom(),
                  grid.viewport()->height());
        // No room for one more whole row is left unused either.
        EXPECT_LT(grid.viewport()->height() - grid.rowViewportPosition(last) - grid.rowHeight(last),
                  grid.rowHeight(last));
        if (height == 600)
            saveShot(*w, QStringLiteral("history-main-newest-row.png"));
    }
}

TEST_F(HistoryWindow, NumberZoneAndTanStayInViewWhenTheGridScrollsRight) {
    auto w = open();
    QTableView& grid = *w->AdvStringGrid1;
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    saveShot(*w, QStringLiteral("history-main-scrolled.png"));
    // What the user sees at the grid's left edge, in the first row.
    const int rowMiddle = grid.horizontalHeader()->height() + grid.frameWidth() +
                          grid.verticalHeader()->defaultSectionSize() / 2;
    const QPoint left(grid.frameWidth() + 3, rowMiddle);
    // childAt finds the widget lying on top at that point, which is a viewport; its parent is the
    // table view the user really sees there.
    QWidget* shown = grid.childAt(left);
    ASSERT_NE(shown, nullptr);
    auto* view = qobject_cast<QTableView*>(shown->parentWidget());
    ASSERT_NE(view, nullptr);
    // indexAt expects viewport coordinates, so the point is converted from the grid's system
    // first.
    const QModelIndex first = view->indexAt(shown->mapFrom(&grid, left));
    EXPECT_EQ(first.column(), 0);
    // Moving right by the widths of columns 0 and 1 lands three pixels inside column 2.
    const QModelIndex tan = view->indexAt(
        shown->mapFrom(&grid, left + QPoint(grid.columnWidth(0) + grid.columnWidth(1), 0)));
    EXPECT_EQ(tan.column(), 2);
    EXPECT_EQ(tan.data().toString(), first.siblingAtColumn(2).data().toString());
    // The TAN is shown as eight hexadecimal digits.
    EXPECT_EQ(tan.data().toString().size(), 8);
}

TEST_F(HistoryWindow, KeysPageAndEndReturnsToTheNewest) {
    auto w = open();
    // The first two update ticks show the newest page whatever was paged; on a slow machine
    // they would come between the keys.
    for (int tick = 0; tick < 2; ++tick) {
        w->UpdateTimerTimer();
        ASSERT_TRUE(w->waitForPage());
    }
    const int rows = w->paging().rows();
    QTest::keyClick(w->AdvStringGrid1, Qt::Key_PageUp);
    ASSERT_TRUE(w->waitForPage());
    // A page step keeps one row in common. With 20 rows the bottom transport becomes 281, the one
    // that stood in the top row before.
    EXPECT_EQ(w->model().record(rows).tan, static_cast<uint32_t>(300 - rows + 1));
    QTest::keyClick(w->AdvStringGrid1, Qt::Key_Up);
    ASSERT_TRUE(w->waitForPage());
    // Up moves the page itself by one transport, so the bottom row changes from 281 to 280 in the
    // example of 20 rows; Down takes it back.
    EXPECT_EQ(w->model().record(rows).tan, static_cast<uint32_t>(300 - rows));
    QTest::keyClick(w->AdvStringGrid1, Qt::Key_Down);
    ASSERT_TRUE(w->waitForPage());
    EXPECT_EQ(w->model().record(rows).tan, static_cast<uint32_t>(300 - rows + 1));
    QTest::keyClick(w->AdvStringGrid1, Qt::Key_End);
    ASSERT_TRUE(w->waitForPage());
    EXPECT_EQ(w->model().record(rows).tan, 300u);
    EXPECT_FALSE(w->CheckBox1->isChecked());
    // End alone goes to the newest page and leaves auto update off. With Shift it also turns auto
    // update on, and paging back turns it off again, so that new records do not pull the page
    // away.
    QTest::keyClick(w->AdvStringGrid1, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_TRUE(w->CheckBox1->isChecked());
    QTest::keyClick(w->AdvStringGrid1, Qt::Key_PageUp);
    EXPECT_FALSE(w->CheckBox1->isChecked());
}

TEST_F(HistoryWindow, AutoUpdateFollowsNewRecords) {
    auto w = open();
    w->CheckBox1->setChecked(true);
    for (uint32_t k = 301; k <= 305; ++k)
        history.add(arrived(k, fixedNow));
    // The whole file is written again with 305 transports, and a single tick has to notice the
    // growth and show the new last record.
    history.write(historyPath());
    w->UpdateTimerTimer();
    ASSERT_TRUE(w->waitForPage());
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("305"));
    EXPECT_EQ(w->model().record(w->paging().rows()).tan, 305u);
}

TEST_F(HistoryWindow, F5StartsTheMonitorAtTheSelectedTransport) {
    auto w = open();
    QTest::keyClick(w->AdvStringGrid1, Qt::Key_F5);
    ASSERT_EQ(started.size(), 1);
    const transport t = w->getselected();
    // With 17 significant digits a double survives the way through text unchanged, so the monitor
    // gets exactly the time of the transport.
    EXPECT_EQ(started[0], (QStringList{QStringLiteral("time"), QString::number(t.lasttime, 'g', 17),
                                       QStringLiteral("Z3")}));
}

TEST_F(HistoryWindow, PagingWaitsWhileAStatisticsWindowHoldsTheJobLock) {
    auto w = open();
    const int rows = w->paging().rows();
    // One page back from the newest, so that a refresh would move the grid as well.
    QTest::keyClick(w->AdvStringGrid1, Qt::Key_PageUp);
    ASSERT_TRUE(w->waitForPage());
    const uint32_t shown = static_cast<uint32_t>(300 - rows + 1);
    ASSERT_EQ(w->model().record(rows).tan, shown);
    int modals = 0;
    // The lambda runs while the window's menu handler is still waiting for the dialog, which is
    // the time in which the lock must be held.
    onModal = [&](QDialog&) {
        ++modals;
        EXPECT_TRUE(w->joblock());
        // Keys, wheel, scroll bar and the timers' refreshes are dropped while the window is open.
        QTest::keyClick(w->AdvStringGrid1, Qt::Key_PageUp);
        // An angle of 120 is one notch of a usual mouse wheel, turned upwards.
        QWheelEvent wheel(QPointF(5, 5), w->AdvStringGrid1->viewport()->mapToGlobal(QPointF(5, 5)),
                          QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(w->AdvStringGrid1->viewport(), &wheel);
        w->ScrollBar1->triggerAction(QAbstractSlider::SliderToMinimum);
        // With auto update on, the tick that follows would jump to the newest page if the lock did
        // not hold it back.
        w->CheckBox1->setChecked(true);
        w->UpdateTimerTimer();
        w->FilterTimerTimer();
        ASSERT_TRUE(w->waitForPage());
        EXPECT_EQ(w->model().record(rows).tan, shown);
        EXPECT_EQ(w->paging().selected(), rows);
    };
    for (const char* item : {"CrossTable1", "TimeStatistics1", "PerformanceStatistics1"}) {
        w->findChild<QAction*>(QLatin1String(item))->trigger();
        // The lock has to be free again as soon as the dialog has returned, or the next menu item
        // could not open its window.
        EXPECT_FALSE(w->joblock());
    }
    EXPECT_EQ(modals, 3);
    // Once the window is closed, paging works again.
    QTest::keyClick(w->AdvStringGrid1, Qt::Key_End);
    ASSERT_TRUE(w->waitForPage());
    EXPECT_EQ(w->model().record(rows).tan, 300u);
}

TEST_F(HistoryWindow, ColumnOptionsRoundTripThroughTheIniFile) {
    {
        auto w = open();
        onModal = [](QDialog& dialog) {
            auto& options = static_cast<THistGridOptions&>(dialog);
            // The grid row is the number of the history column; cell 1 carries the tick and cell 2
            // the width. Text that is not a number ends up as a width of 20, checked below and in
            // the INI file.
            options.grid().item(6, 2)->setText(QStringLiteral("abc"));
            options.grid().item(7, 1)->setCheckState(Qt::Unchecked);
            options.grid().item(40, 1)->setCheckState(Qt::Checked);
            saveShot(dialog, QStringLiteral("history-gridoptions.png"));
            options.Button1Click();
        };
        w->ColumnSettings1Click();
        EXPECT_TRUE(w->AdvStringGrid1->isColumnHidden(7));
        EXPECT_EQ(w->AdvStringGrid1->columnWidth(6), 20);
        w->close();
    }
    // The file is read after the window has been closed and destroyed, and the second window then
    // has nothing but the file to take the layout from.
    const QByteArray ini = fileContent(iniPath());
    EXPECT_TRUE(ini.contains("column_w6=20"));
    EXPECT_TRUE(ini.contains("column_en7=False"));
    EXPECT_TRUE(ini.contains("exists=True"));
    auto again = open();
    EXPECT_TRUE(again->AdvStringGrid1->isColumnHidden(7));
    // Hiding a column does not lose its width: column 7 still has 55 to return to.
    EXPECT_EQ(again->columns().getwidth(7), 55);
    EXPECT_EQ(again->AdvStringGrid1->columnWidth(6), 20);
    // The spare columns stay hidden after a start whatever the options say.
    EXPECT_TRUE(again->AdvStringGrid1->isColumnHidden(40));
}

TEST_F(HistoryWindow, FilterDialogWritesTheFilterFileAndFiltersThePage) {
    auto w = open();
    onModal = [](QDialog& dialog) {
        auto& filter = static_cast<THistFilter&>(dialog);
        // Box 9 is the choice of errors only. It arrives as the byte at offset 162 of the stored
        // record.
        filter.CheckBox[9]->setChecked(true);
        saveShot(dialog, QStringLiteral("history-filter.png"));
        filter.Button1Click();
    };
    w->Filter1Click();
    EXPECT_TRUE(w->CheckBox4->isChecked());
    const QByteArray stored =
        fileContent(zvpath::join(dir.dataDir(), QStringLiteral("ZVFilter.zvw")));
    ASSERT_EQ(stored.size(), 172);
    EXPECT_EQ(stored[162], 1);
    // The filter takes effect on the page with the filter timer's tick. Of the 300 transports the
    // 100 with a TAN divisible by 3 remain, so 297 stands directly above 300.
    w->FilterTimerTimer();
    ASSERT_TRUE(w->waitForPage());
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("100"));
    EXPECT_EQ(w->model().record(w->paging().rows()).tan, 300u);
    EXPECT_EQ(w->model().record(w->paging().rows() - 1).tan, 297u);
}

TEST_F(HistoryWindow, LockAsksThePasswordAndLocksTheFilterBox) {
    typed = QStringLiteral("wrong");
    auto w = open();
    w->filter()->setpasswords({QString(), hashPassword(QStringLiteral("pw"), 1000)});
    onModal = [](QDialog& dialog) {
        static_cast<THistFilter&>(dialog).CheckBox[11]->setChecked(true);
        dialog.accept();
    };
    w->Filter1Click();
    // After a wrong password the lock box is unticked again and the filter box of the main window
    // stays usable.
    EXPECT_FALSE(w->filterDialog()->CheckBox[11]->isChecked());
    EXPECT_TRUE(w->CheckBox4->isEnabled());
    typed = QStringLiteral("pw");
    w->Filter1Click();
    EXPECT_TRUE(w->filterDialog()->CheckBox[11]->isChecked());
    EXPECT_FALSE(w->filterDialog()->CheckBox[1]->isEnabled());
    // Once the lock is accepted, the filter is on and can no longer be switched off from the main
    // window, nor can box 1 be changed in the dialog.
    EXPECT_TRUE(w->CheckBox4->isChecked());
    EXPECT_FALSE(w->CheckBox4->isEnabled());
}

// A probe that fails now and then (a slow network share) must not close the viewer: four ticks
// in a row without the main program keep it, the fifth closes it.
TEST_F(HistoryWindow, EndsAtTheFifthTickWithoutTheMainProgramAndSavesItsSettings) {
    auto w = open();
    frontEnd.release();
    // The tick made in open() does not count, because the lock was still held then. The counting
    // starts after release().
    for (int tick = 1; tick <= 4; ++tick) {
        w->UpdateTimerTimer();
        EXPECT_TRUE(w->isVisible()) << "tick " << tick;
    }
    w->UpdateTimerTimer();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(fileContent(iniPath()).contains("exists=True"));
}

// A small plant for the live grids: zone 1 with stations 5 and 6 in the setup and in the status
// file, one event of zone 1, and no other zone head.
class LiveHistoryWindow : public HistoryWindow {
  protected:
    void SetUp() override {
        HistoryWindow::SetUp();
        const bool saved = SystemSetupFile::edit(dir.dataDir(), [](IniDocument& setup) {
            setupfile::writesetupversion(setup);
            zvZone zone{};
            zone.typ = 4;
            zone.cc = 1;
            zone.zone = 1;
            setupfile::writezone(setup, zone);
            // Address 254 is the zone head, which is 0xFE in the device number 0x01FE used in the
            // status file. It takes index 1, and the stations follow with 2 and 3.
            setupfile::writedevindex(setup, setupfile::sectionname(1, 1, 254), 1);
            int n = 2;
            for (uint8_t address : {5, 6}) {
                zvdevice d{};
                // The high byte of a device number is the zone and the low byte the address: zone
                // 1 with station 5 gives 0x0105.
                d.devnr = static_cast<uint16_t>(0x0100 | address);
                d.cc = 1;
                d.typ = 23;
                setupfile::writedevice(setup, d);
                setupfile::writedevindex(setup, setupfile::sectionname(1, 1, address), n++);
            }
        });
        ASSERT_TRUE(saved);
        // The status files are created empty before the first record is put into them.
        ASSERT_EQ(status.resetstatusfiles(), ZvResult::Done);
        // Zone 1 starts in state 5, station 5 with the error byte 0x80 and station 6 without an
        // error.
        put(0x01FE, 0, 5);
        put(0x0105, 0x80);
        put(0x0106, 0);
        EventFiles events(dir.dataDir());
        event20 e{};
        e.address = 0x0100;
        e.type = 14;
        // The zone view prints this value as the TAN of the event, so the memo line ends with
        // 0000ABCD.
        e.value1 = 0xABCD;
        e.time = fixedNow;
        ASSERT_EQ(events.writeevent(e), ZvResult::Done);
    }
    void put(uint16_t id, uint8_t errors, uint8_t zonestate = 0) {
        zvstatus s{};
        s.id = id;
        s.written = 1;
        s.status = errors;
        s.zonestate = zonestate;
        ASSERT_EQ(status.writestatus(s), ZvResult::Done);
    }
    // The row must be visible, as a hidden one has no area to hit. The click goes to the viewport
    // because visualItemRect is given in its coordinates.
    static void click(QTableWidget& grid, int row) {
        QTableWidgetItem* item = grid.item(row, 0);
        ASSERT_NE(item, nullptr);
        ASSERT_FALSE(grid.isRowHidden(row));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(item).center());
    }

    // The folder comes from the base fixture, whose members are built before this one.
    StatusFiles status{dir.dataDir()};
};

TEST_F(LiveHistoryWindow, GridsShowThePlantAndFollowTheStatusFile) {
    auto w = open();
    QTableWidget& zones = *w->AdvStringGrid2;
    QTableWidget& devices = *w->AdvStringGrid3;
    // The titles come from the language the window loads at its first showing.
    EXPECT_EQ(zones.horizontalHeaderItem(0)->text(), langtext(111));
    EXPECT_EQ(devices.horizontalHeaderItem(0)->text(), langtext(117));
    EXPECT_EQ(devices.horizontalHeaderItem(1)->text(), langtext(187));
    // Widget row r is form row r + 1: zone 1 in row 0, zone 2 (no head) hidden.
    ASSERT_FALSE(zones.isRowHidden(0));
    EXPECT_EQ(zones.item(0, 0)->text(), langtext(204) + QStringLiteral(" 1"));
    EXPECT_EQ(zones.item(0, 1)->text(), langtext(181));
    EXPECT_TRUE(zones.isRowHidden(1));
    // Stations 5 and 6 and the zone head are listed; only the fault shows.
    ASSERT_EQ(devices.rowCount(), 3);
    EXPECT_FALSE(devices.isRowHidden(0));
    EXPECT_TRUE(devices.item(0, 1)->text().contains(langtext(209)));
    // Rows without a fault are hidden and not removed, so the row of a station keeps its number
    // when a fault comes or goes.
    EXPECT_TRUE(devices.isRowHidden(1));
    EXPECT_EQ(devices.item(1, 1)->text(), QStringLiteral(" OK"));
    EXPECT_TRUE(devices.isRowHidden(2));

    // The next tick reads the status file again.
    put(0x0105, 0);
    put(0x0106, 0x01);
    put(0x01FE, 0, 3);
    w->UpdateTimerTimer();
    EXPECT_EQ(zones.item(0, 1)->text(), langtext(185));
    EXPECT_TRUE(devices.isRowHidden(0));
    EXPECT_EQ(devices.item(0, 1)->text(), QStringLiteral(" OK"));
    EXPECT_FALSE(devices.isRowHidden(1));
    EXPECT_TRUE(devices.item(1, 1)->text().contains(langtext(205)));
    saveShot(*w, QStringLiteral("history-livegrids.png"));
}

TEST_F(LiveHistoryWindow, GridHeightsComeFromTheIniFileWithZeroTakenAsOne) {
    IniDocument ini;
    ini.open(iniPath());
    // The heights are written before open(), since the window takes them over when it starts.
    ini.writeInteger(QStringLiteral("Grid2"), QStringLiteral("Height"), 0);
    ini.writeInteger(QStringLiteral("Grid3"), QStringLiteral("Height"), 150);
    ASSERT_TRUE(ini.save());
    auto w = open();
    EXPECT_EQ(w->AdvStringGrid2->height(), 1);
    EXPECT_EQ(w->AdvStringGrid3->height(), 150);
}

TEST_F(LiveHistoryWindow, DeviceRowOpensTheStateWindowWhichFollowsIt) {
    auto w = open();
    // Without a fault the row of station 6 is hidden and could not be clicked, so it gets one
    // first.
    put(0x0106, 0x01);
    w->UpdateTimerTimer();
    EXPECT_FALSE(w->gfxstatus()->isVisible());
    click(*w->AdvStringGrid3, 1);
    TGfxStatus& state = *w->gfxstatus();
    ASSERT_TRUE(state.isVisible());
    EXPECT_EQ(state.currentdevice(), 0x0106);
    // The state shown is that of the zone head, 0x01FE, and not a value of the clicked station.
    EXPECT_EQ(state.currentzonestate(), 5);
    EXPECT_FALSE(state.purge().Button5->isEnabled());
    EXPECT_TRUE(state.windowTitle().startsWith(langtext(420)));
    saveShot(state, QStringLiteral("history-gfxstatus.png"));
    // Every tick refreshes it from the status file, zone state included.
    put(0x01FE, 0, 4);
    w->UpdateTimerTimer();
    EXPECT_EQ(state.currentdevice(), 0x0106);
    EXPECT_EQ(state.currentzonestate(), 4);
    // Button5 depends on the zone state: it is disabled in state 5 and enabled in state 4, without
    // the window being opened anew.
    EXPECT_TRUE(state.purge().Button5->isEnabled());
    state.close();
}

TEST_F(LiveHistoryWindow, ZoneRowShowsItsEventsAndTicksTheBox) {
    auto w = open();
    // The handler counts form rows, in which zone 1 is row 1. Row 0 and row 255 must leave the box
    // unticked.
    for (int row : {0, 255}) {
        w->AdvStringGrid2ClickCell(row);
        EXPECT_FALSE(w->CheckBox5->isChecked()) << row;
    }
    click(*w->AdvStringGrid2, 0);
    EXPECT_TRUE(w->CheckBox5->isChecked());
    const QStringList lines = w->Memo1->toPlainText().split(u'\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], langtext(111) + QStringLiteral(" 1"));
    // The memo begins with the title of the zone, and the event written in SetUp is its last line.
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("TAN=0000ABCD")));
    // The box keeps the zone's events on screen through the next tick.
    w->UpdateTimerTimer();
    EXPECT_TRUE(w->Memo1->toPlainText().endsWith(QStringLiteral("TAN=0000ABCD")));
}

TEST(TransportModelRows, UnchangedRecordIsRedrawnWhenItTurnsOverdue) {
    guiApplication();
    loadProgramLanguage();
    double clock = 45000.5;
    TransportModel model;
    // The context reads clock by reference, so the test can move the time without setting the
    // context again.
    model.setcontext([&clock] { return RowContext{.now = clock, .trtimeerror = 15}; });
    model.setrows(2);
    SearchPage page;
    page.records[1] = arrived(7, 45000.5);
    page.records[1].ownoffset = 108;
    page.records[1].flags = 0;
    // setpage returns how many rows changed: one for the new record, and none when the same page
    // comes again.
    EXPECT_EQ(model.setpage(page, 1), 1);
    EXPECT_EQ(model.setpage(page, 1), 0);
    EXPECT_EQ(model.refreshoverdue(), 0);
    // Times are counted in days of 1440 minutes. 16 minutes pass the limit of 15, so the row must
    // be redrawn although its record is the same.
    clock += 16.0 / 1440;
    EXPECT_EQ(model.refreshoverdue(), 1);
    // Record 1 of the page is row 0 of the model, as the records count from 1 and the model's rows
    // from 0.
    EXPECT_TRUE(model.data(model.index(0, 26), Qt::DisplayRole).toString().contains(langtext(277)));
}

} // namespace
