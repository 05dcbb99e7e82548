/*
 * Runs the monitor's main window on a scratch plant PC with two hours of log and works it by keys,
 * buttons, wheel, pickers and command line, then reads the engine's rows to see which telegrams
 * are on the page. Log and settings are written before the window is built, since it takes them up
 * as it starts. Commands number the telegrams in time order, so a row's command also tells its
 * place in the log. Where timing matters, the tests call the window's tick methods directly or
 * wait for a condition while events are processed.
 */
#include "apps/monitor/pagecolumns.h"
#include "apps/monitor/ui/msgeditor.h"
#include "apps/monitor/ui/pagemodel.h"
#include "apps/monitor/ui/sendmsgwindow.h"
#include "apps/monitor/ui/sondemain.h"
#include "platform/presencelock.h"
#include "platform/zvpath.h"
#include "shared/link/presencenames.h"
#include "shared/model/zvbasic.h"
#include "shared/model/zvdatetime.h"
#include "tests/monitor/monitorgui.h"
#include "tests/monitor/monitorlogfiles.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testfiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTableWidget>
#include <QTimeEdit>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using logtest::hour;
using monitortest::press;
using monitortest::tg;
using monitortest::waitFor;

// A plant PC whose main program runs, with a log of 10 telegrams one a minute from 14:01 (zone 1
// for odd commands, zone 12 for even ones) and 40 more from 15:01 in zone 1, commands 11 to 50.
class MainWindow : public logtest::LogTest {
  protected:
    static void SetUpTestSuite() { guiApplication(); }

    void SetUp() override {
        LogTest::SetUp();
        // With a fixed locale, date texts and decimal marks do not depend on the PC that runs the
        // tests.
        QLocale::setDefault(QLocale::c());
        // The window closes itself when the main program is gone, so the fixture holds that
        // program's presence.
        ASSERT_TRUE(frontEnd.hold(dir.localDir(), presence::title(presence::mainProgram)));
        std::vector<canmsg20> early;
        for (uint8_t c = 1; c <= 10; ++c)
            early.push_back(tg(c % 2 ? 1 : 12, c));
        // The first record lies 60 s into the hour and the others follow every 60 s, so command c
        // of this file is at 14:c, as 6 is at 14:06. In the next file command 11 is at 15:01 and
        // command 50 at 15:40.
        earlyRecords = monitortest::writeHour(dir, hour(14), early, 60, 60);
        std::vector<canmsg20> late;
        for (uint8_t c = 11; c <= newest; ++c)
            late.push_back(tg(1, c));
        lateRecords = monitortest::writeHour(dir, hour(15), late, 60, 60);
    }

    void TearDown() override {
        // The window has to be gone before the base class takes down what it works on.
        main.reset();
        QLocale::setDefault(QLocale::system());
        LogTest::TearDown();
    }

    void start(const QStringList& arguments = {}, bool onlinePc = false) {
        monitortest::writeSettings(dir, onlinePc);
        // The settings are written first because the online PC is recognised by the serial port in
        // them. A test that starts a second window must reset the first one itself, since the new
        // object is built before the assignment destroys the old.
        main = std::make_unique<TMain>(SondeOptions{arguments, steadyMonitorClock()});
        main->setNoticeShower([this](const QString& text) { notices.append(text); });
        main->resize(1400, 300);
        main->show();
        main->activateWindow();
        // The first page is drawn on activation and not by show(), so tests may look at the rows
        // only after this.
        ASSERT_TRUE(waitFor([this] { return main->activated(); }));
        // Every request passes the display throttle.
        main->refreshDelay().setValue(0);
    }

    // The commands of the filled rows, 0 for an emptied one.
    std::vector<int> page() const {
        std::vector<int> commands;
        // Row 0 is skipped because it holds no telegram; page()[0] is thus the engine's row 1 and
        // the grid model's row 0.
        for (size_t i = 1; i < main->engine().rows().size(); ++i) {
            const PageRow& row = main->engine().rows()[i];
            commands.push_back(row.state == PageRowState::Filled ? row.record.command : 0);
        }
        return commands;
    }
    int firstRow() const { return page().front(); }
    int lastRow() const { return page().back(); }
    // Keys go where a user's would, to the widget with the focus, or to the window itself when
    // none has it.
    QWidget& focus() const {
        QWidget* widget = QApplication::focusWidget();
        return widget ? *widget : *main;
    }

    static constexpr int newest = 50;

    PresenceLock frontEnd;
    std::vector<canmsg20> earlyRecords;
    std::vector<canmsg20> lateRecords;
    QStringList notices;
    std::unique_ptr<TMain> main;
};

TEST_F(MainWindow, FirstActivationShowsTheOldestTelegramsOfAllZones) {
    // With a port for zone 1 alone, zone 12 would be hidden by the zone choice; that command 2 is
    // in the second row proves that the first page was read with all zones.
    start({}, true);
    EXPECT_TRUE(main->windowTitle().startsWith("Zelva Soft-Sonde  Internal Debugging Tool    V "));
    EXPECT_TRUE(main->windowTitle().endsWith(TZVBasic::getversion()));
    ASSERT_GE(main->engine().rowCount(), 5);
    EXPECT_EQ(main->pageModel().rowCount(), main->engine().rowCount() - 1);
    EXPECT_EQ(page()[0], 1);
    EXPECT_EQ(page()[1], 2); // zone 12 too, though only zone 1 has a port
    // The online PC checks the zones of its ports; "All " was on only for the first page.
    EXPECT_TRUE(main->zoneList().item(1)->checkState() == Qt::Checked);
    EXPECT_TRUE(main->zoneList().item(12)->checkState() == Qt::Unchecked);
    EXPECT_FALSE(main->allBox().isChecked());
    EXPECT_TRUE(notices.isEmpty());
    // The grid shows the engine's rows.
    EXPECT_EQ(main->grid().model()->index(0, 4).data().toString(), "CMD 0x01/d1");
    EXPECT_EQ(main->grid().model()->index(0, 2).data().toString(), "->");
    EXPECT_EQ(main->grid().model()->headerData(17, Qt::Horizontal).toString(), "ct");
}

TEST_F(MainWindow, PcWithoutPortsShowsAllZones) {
    start({}, false);
    EXPECT_TRUE(main->allBox().isChecked());
    EXPECT_TRUE(main->zoneList().item(1)->checkState() == Qt::Unchecked);
}

TEST_F(MainWindow, EndShowsTheNewestRunInTheLastRowAndPagingKeysMove) {
    start();
    const int rows = static_cast<int>(page().size());
    // The paging checks need a page that is much shorter than the log. All commands differ, so a
    // row is one telegram and positions can be counted by command.
    ASSERT_LT(rows, newest / 2);
    press(focus(), Qt::Key_End);
    EXPECT_EQ(lastRow(), newest);
    EXPECT_EQ(firstRow(), newest - rows + 1);
    press(focus(), Qt::Key_Up);
    EXPECT_EQ(lastRow(), newest - 1);
    press(focus(), Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(lastRow(), newest - 2);
    press(focus(), Qt::Key_Down);
    EXPECT_EQ(lastRow(), newest - 1);
    press(focus(), Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(lastRow(), newest);
    // Pages overlap by one row. If the page shows 43 to 50, page up puts 43 into the last row, and
    // page down puts it back into the first.
    const int top = firstRow();
    press(focus(), Qt::Key_PageUp);
    EXPECT_EQ(lastRow(), top); // the old first row is the last now
    press(focus(), Qt::Key_PageDown);
    EXPECT_EQ(firstRow(), top); // and back to the first
}

TEST_F(MainWindow, TheDatePickerWritesDatesAsTheGridDoes) {
    start();
    EXPECT_EQ(main->datePicker().displayFormat(), logDateFormat(QLocale()));
    const QDate day(2026, 12, 18);
    // Midnight is passed to the grid's formatter below, because it writes such a time as the date
    // alone, which is what the picker has to match.
    main->datePicker().setDate(day);
    // A whole day is written as its date alone.
    EXPECT_EQ(main->datePicker().text(), logTimeText(fromQDateTime(QDateTime(day, QTime(0, 0)))));
}

TEST_F(MainWindow, UpAndDownInADatePickerChangeThePickerNotThePage) {
    start();
    // Moving off the first page gives the following checks a value that differs from the start.
    press(focus(), Qt::Key_Down);
    ASSERT_EQ(firstRow(), 2);
    main->datePicker().setFocus();
    ASSERT_TRUE(waitFor([this] { return main->datePicker().hasFocus(); }));
    const QDate before = main->datePicker().date();
    press(focus(), Qt::Key_Up);
    EXPECT_EQ(firstRow(), 2);
    EXPECT_NE(main->datePicker().date(), before);
    // The picker keeps the focus here, yet the page moves.
    press(focus(), Qt::Key_PageDown); // only Up and Down are the picker's
    EXPECT_NE(firstRow(), 2);
}

TEST_F(MainWindow, ShiftEndSwitchesOnlineModeOnAndANavigationKeyOff) {
    start();
    press(focus(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_TRUE(main->onlineBox().isChecked());
    EXPECT_TRUE(main->onlineTimer().isActive());
    EXPECT_EQ(main->onlineTimer().interval(), 300);
    EXPECT_EQ(lastRow(), newest);
    // New telegrams come in: the online timer follows them.
    monitortest::appendHour(dir, hour(15), {tg(1, newest + 1), tg(1, newest + 2)}, 3000);
    ASSERT_TRUE(waitFor([this] { return lastRow() == newest + 2; }));
    EXPECT_TRUE(main->onlineBox().isChecked());
    // "NOW" leaves online mode on; a navigation key switches it off.
    main->button("NOW").click();
    EXPECT_TRUE(main->onlineBox().isChecked());
    press(focus(), Qt::Key_Up);
    EXPECT_FALSE(main->onlineBox().isChecked());
    EXPECT_FALSE(main->onlineTimer().isActive());
    // Up still does its own work while it ends online mode: from 52 the last row goes back to 51.
    EXPECT_EQ(lastRow(), newest + 1);
}

TEST_F(MainWindow, NavigationButtonsSwitchOnlineModeOff) {
    start();
    for (const char* caption : {"+", "PG+", "PG -", "-", "goto", "-1m", "-1h"}) {
        // Going to the end and checking the box again puts the window back into online mode for
        // the next caption, since the click before has switched it off.
        press(focus(), Qt::Key_End);
        main->onlineBox().setChecked(true);
        ASSERT_TRUE(main->onlineTimer().isActive());
        main->datePicker().setDate(QDate(2015, 3, 3));
        // A time that the log covers, so that goto has a telegram to show.
        main->timePicker().setTime(QTime(14, 5));
        main->button(QString::fromLatin1(caption)).click();
        EXPECT_FALSE(main->onlineBox().isChecked()) << caption;
        EXPECT_FALSE(main->onlineTimer().isActive()) << caption;
    }
}

TEST_F(MainWindow, GotoShowsTheTelegramAtThePickedTimeAndTheTimeStepsMoveFromIt) {
    start();
    main->allBox().setChecked(true);
    main->datePicker().setDate(QDate(2015, 3, 3));
    // 14:04:30 lies halfway between commands 4 and 5, and the search takes the earlier one.
    main->timePicker().setTime(QTime(14, 4, 30));
    main->button("goto").click();
    EXPECT_EQ(firstRow(), 4);
    EXPECT_FALSE(main->argumentEdit().text().isEmpty()); // the search's step count
    main->button("+1m").click();
    EXPECT_EQ(firstRow(), 5);
    main->button("-10m").click(); // 13:55 has no log file: the page stays
    EXPECT_EQ(firstRow(), 5);
    // The failed step has not moved the starting point: from 14:05 this asks for 14:15, whereas
    // from 13:55 it would end at command 5 again.
    main->button("+10m").click();
    EXPECT_EQ(firstRow(), 10); // 14:15 is nearer to 14:10 than to 15:01
    // The step counts from the telegram in the first row and not from the time asked for before:
    // 14:10 plus an hour is 15:10, command 20, while 14:15 would lead to command 25.
    main->button("+1h").click();
    EXPECT_EQ(firstRow(), 20); // 15:10
}

TEST_F(MainWindow, CommandLineOnlineSwitchesOnOnlyOnTheOnlinePc) {
    start({"online"}, false);
    // The arguments are handled in this tick. Calling it makes sure it has run before the check
    // that the box stayed off.
    main->activationTick();
    EXPECT_EQ(main->argumentEdit().text(), "online");
    EXPECT_FALSE(main->onlineBox().isChecked());
    // The first window must be destroyed before the second one is built, which a plain assignment
    // in start() would not do.
    main.reset();
    start({"online"}, true);
    ASSERT_TRUE(waitFor([this] { return main->onlineBox().isChecked(); }));
    EXPECT_EQ(main->argumentEdit().text(), "online");
    EXPECT_TRUE(main->onlineTimer().isActive());
}

TEST_F(MainWindow, CommandLineTimeShowsThatZoneFromThatTime) {
    // The history viewer writes the time with the PC's decimal mark.
    const QString time = QString::number(earlyRecords[5].time, 'g', 17).replace(u'.', u',');
    start({"time", time, "Z12"}, true);
    ASSERT_TRUE(waitFor([this] { return main->argumentEdit().text() != ""; }));
    // Zone 1, checked because of its port, must be switched off as well: the argument replaces the
    // choice and does not add to it.
    for (int zone = 0; zone < 256; ++zone)
        EXPECT_EQ(main->zoneList().item(zone)->checkState() == Qt::Checked, zone == 12) << zone;
    EXPECT_FALSE(main->allBox().isChecked());
    // From 14:06 on, zone 12 has just commands 6, 8 and 10; the later hour is all zone 1, so the
    // fourth row is emptied.
    EXPECT_EQ(page()[0], 6);
    EXPECT_EQ(page()[1], 8);
    EXPECT_EQ(page()[2], 10);
    EXPECT_EQ(page()[3], 0);
    EXPECT_EQ(main->datePicker().date(), QDate(2015, 3, 3));
    EXPECT_EQ(main->timePicker().time(), QTime(14, 6));
}

TEST_F(MainWindow, CommandLineZoneOutsideTheListShowsAllZonesFromThatTime) {
    // The list ends at zone 255. With all zones on instead, command 7 of zone 1 follows command 6
    // of zone 12.
    start({"time", QString::number(earlyRecords[5].time, 'g', 17), "Z999"}, true);
    main->activationTick();
    EXPECT_TRUE(main->allBox().isChecked());
    EXPECT_EQ(page()[0], 6);
    EXPECT_EQ(page()[1], 7);
}

TEST_F(MainWindow, CommandLineZoneOutsideTheListShowsAllZonesEvenWithoutALogThen) {
    // 256 is the first number past the list. Hour 3 has no log file, so the page stays at the
    // oldest telegram, but the zone choice takes effect all the same.
    start({"time", QString::number(hour(3), 'g', 17), "Z256"}, true);
    main->activationTick();
    EXPECT_TRUE(main->allBox().isChecked());
    EXPECT_EQ(firstRow(), 1);
}

TEST_F(MainWindow, CommandLineTimeThatIsNoNumberIsShownAndMovesNothing) {
    start({"time", "soon", "Z12"}, true);
    main->activationTick();
    EXPECT_EQ(notices, QStringList{"'soon' is not a valid floating point value"});
    EXPECT_EQ(firstRow(), 1);
    // The bad time stops the whole request: the valid Z12 is not applied either.
    EXPECT_TRUE(main->zoneList().item(1)->checkState() == Qt::Checked);
}

TEST_F(MainWindow, CommandLineTimeWithoutATimeChangesNothing) {
    // An empty time is not treated as a bad number, so there is no notice.
    start({"time", ""}, true);
    main->activationTick();
    EXPECT_EQ(main->argumentEdit().text(), "time");
    EXPECT_EQ(firstRow(), 1);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(MainWindow, WheelCatcherMovesOneRowPerPositionAndReturnsToRest) {
    start();
    main->allBox().setChecked(true);
    press(focus(), Qt::Key_End);
    const int last = lastRow();
    // The catcher rests at 15 and the distance from there is the number of rows: 12 is three
    // below, so the page goes three telegrams back. 17 is two above and brings it two forward, to
    // one before the end. It returns to 15 after both moves, which leaves room in either direction
    // for the next one.
    main->wheel().setValue(12);
    EXPECT_EQ(lastRow(), last - 3);
    EXPECT_EQ(main->wheel().value(), 15);
    main->wheel().setValue(17);
    EXPECT_EQ(lastRow(), last - 1);
    EXPECT_EQ(main->wheel().value(), 15);
    main->halfSecondTick();
    // Setting a value does not give the catcher the focus, so the expected text depends on who has
    // it.
    EXPECT_EQ(main->wheelLabel().text(), main->wheel().hasFocus() ? "Wheel On" : "Wheel Off");
}

TEST_F(MainWindow, WheelOverTheGridGoesToTheCatcherWhileItHasTheFocus) {
    start();
    main->allBox().setChecked(true);
    press(focus(), Qt::Key_End);
    main->wheel().setFocus();
    ASSERT_TRUE(waitFor([this] { return main->wheel().hasFocus(); }));
    main->halfSecondTick();
    EXPECT_EQ(main->wheelLabel().text(), "Wheel On");
    const QPoint inside = main->grid().viewport()->rect().center();
    // An angle of 120 is one notch of a common mouse wheel, turned away from the user. The event
    // is sent straight to the viewport and is handled before sendEvent returns.
    QWheelEvent up(inside, main->grid().viewport()->mapToGlobal(inside), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(main->grid().viewport(), &up);
    // One notch is as many single steps as the desktop scrolls lines for it, each one run up.
    EXPECT_EQ(lastRow(), newest - QApplication::wheelScrollLines());
    EXPECT_EQ(main->wheel().value(), 15);
}

// The checks come on every second half-second tick; four checks in a row without the main
// program keep the window, the fifth closes it.
TEST_F(MainWindow, ClosesAtTheFifthCheckAfterTheMainProgramIsGone) {
    start();
    bool closed = false;
    QObject::connect(main.get(), &TMain::closed, [&closed] { closed = true; });
    // Two ticks make one check, here with the main program still present, so that the count of
    // missed checks starts from nothing.
    main->halfSecondTick();
    main->halfSecondTick();
    EXPECT_FALSE(closed);
    frontEnd.release();
    // Ticks 1 to 8 are missed checks one to four. The two ticks after the loop make the fifth,
    // which closes the window.
    for (int tick = 1; tick <= 8; ++tick) { // four checks
        main->halfSecondTick();
        EXPECT_FALSE(closed) << "tick " << tick;
    }
    main->halfSecondTick();
    main->halfSecondTick();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(main->isVisible());
}

TEST_F(MainWindow, ClosingStoresThePlacementsAndTheSendersTelegrams) {
    start();
    main->setGeometry(40, 50, 1000, 320);
    main->button("Send Message").click();
    // The sender stores its telegrams only if it has loaded them, so the main window may not be
    // closed before that.
    ASSERT_TRUE(waitFor([this] { return main->sendMsg().loaded(); }));
    // Escape goes to the main window and has to close the sender along with it.
    press(*main, Qt::Key_Escape);
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(main->sendMsg().isVisible());
    IniDocument ini;
    ASSERT_TRUE(ini.open(zvpath::join(dir.localDir(), "ZV20Sonde.ini")));
    EXPECT_TRUE(ini.readBool("Main", "IniExists", false));
    EXPECT_EQ(ini.readInteger("Main", "Width", 0), 1000);
    EXPECT_TRUE(ini.readBool("SendMsg", "IniExists", false));
    // Row 7 was not edited: zone 01, zeros, and its own group 07 at the end.
    EXPECT_EQ(ini.readString("MSG", "msg7", ""), "010000000000000000000000000000000007");
}

TEST_F(MainWindow, RightClickShowsTheCommandOfTheRowAsHint) {
    start();
    main->allBox().setChecked(true);
    const QRect cell = main->grid().visualRect(main->grid().model()->index(1, 4));
    Q_EMIT main->grid().customContextMenuRequested(cell.center());
    // Model rows count from 0 without the engine's row 0, so model row 1 is the engine's row 2,
    // which holds command 2.
    EXPECT_EQ(main->engine().hintRow(), 2);
    EXPECT_EQ(main->grid().toolTip(), "CMD= d2 / 0x02");
}

TEST_F(MainWindow, EditorClosedRedisplaysThePageWithTheNewTable) {
    start();
    main->allBox().setChecked(true);
    // The click below does not return until the editor is closed, so the edits are queued first
    // and run inside the editor's own event loop.
    QTimer::singleShot(0, [this] {
        TMsgEd& editor = main->msgEd();
        QTableWidget& grid = editor.grid();
        grid.item(0, 0)->setText("1");
        grid.item(0, 10)->setText("First");
        editor.reject();
    });
    main->button("Message Editor").click();
    // Row 0 shows command 1, whose entry now has a text in place of the plain "CMD 0x01/d1".
    EXPECT_EQ(main->grid().model()->index(0, 4).data().toString(), "First");
}

TEST_F(MainWindow, KeysInTheEditorAreTheEditorsOwn) {
    start();
    // At the end of the log, Page Up and Up would visibly move the page if they reached the
    // monitor; on the first page they might go unnoticed.
    press(focus(), Qt::Key_End);
    const std::vector<int> before = page();
    QTimer::singleShot(0, [this] {
        TMsgEd& editor = main->msgEd();
        press(editor.grid(), Qt::Key_PageUp);
        press(editor.grid(), Qt::Key_Up);
        press(editor.grid(), Qt::Key_Escape); // closes the editor, not the monitor
    });
    main->button("Message Editor").click();
    EXPECT_FALSE(main->msgEd().isVisible());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(page(), before);
}

TEST_F(MainWindow, Screenshot) {
    // The default decoding table of the program folder over a varied stretch of traffic.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELVA_PROGRAM_FOLDER "/MSGTable.zvw"),
                            zvpath::join(dir.localDir(), "MSGTable.zvw")));
    const canmsg20 poll = tg(1, 71, {3}, 0, 255);
    canmsg20 faulty = tg(2, 150, {0x23, 0x05, 0, 1}, 0, 252);
    // The two flags give the picture a telegram that is marked as faulty.
    faulty.flags = canFlagNotEvaluated | canFlagLengthMismatch;
    canmsg20 block =
        tg(2, 202, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 252, canKindBlockDataToAll, canFlagExtended);
    std::vector<canmsg20> traffic = {
        tg(1, 150, {0x23, 0x05, 0x00, 0x01}, 0, 252),
        tg(1, 16, {0, 0, 0, 0, 0x12, 0x34}, 0, 255),
        poll,
        poll,
        poll,
        poll,
        poll,
        tg(1, 29, {7, 0}, 35, 0),
        tg(1, 55, {64, 0, 3}, 35, 0),
        tg(1, 8, {2}, 0x83, 0),
        faulty,
        tg(2, 200, {0, 1, 0, 0, 0, 40}, 0, 252, canKindNormal, canFlagExtended),
        block,
        block,
        block,
        tg(2, 206, {0, 1, 0x12, 0x34}, 0, 252, canKindNormal, canFlagExtended),
        tg(2, 208, {0, 1, 33}, 252, 0, canKindNormal, canFlagExtended),
        tg(1, 151, {0, 0, 0x12, 0x34}, 0, 252),
        tg(1, 61, {5}, 252, 36),
        tg(3, 99, {1, 2}, 4, 0),
        tg(1, 71, {5}, 0, 255),
    };
    for (size_t i = 0; i < traffic.size(); ++i)
        traffic[i].position = makeCanPosition(0, static_cast<uint8_t>(i % 3));
    // Hour 16 follows the fixture's two hours, so the End key brings this traffic to the bottom of
    // the page.
    monitortest::writeHour(dir, hour(16), traffic, 5, 7);
    start({}, true);
    main->resize(1700, 520);
    main->allBox().setChecked(true);
    // The row count follows the window's height, but only once the layout has been processed, so
    // the picture must wait for it.
    ASSERT_TRUE(waitFor([this] { return main->engine().rowCount() > 20; }));
    // The condition is never true, so this simply processes events for 300 ms.
    waitFor([] { return false; }, 300); // the layout settles, and the page with it
    press(focus(), Qt::Key_End);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER)));
    EXPECT_TRUE(main->grab().save(QStringLiteral(SCREENSHOT_FOLDER "/sonde_main.png")));
}

} // namespace
