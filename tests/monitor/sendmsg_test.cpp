/*
 * Works the telegram sender as a user would: cells are edited through the grid, a row's button is
 * pressed, and the outcome is read from the stored telegrams, the cells, the notices and the send
 * file. The window loads its fifty telegrams from the INI file at its first show and writes them
 * back when it closes, so a test must prepare that file before it opens the window. Sending goes
 * through a callback into a real send queue, whose file is then decoded into records.
 */
#include "apps/monitor/ui/sendmsgwindow.h"
#include "platform/zvpath.h"
#include "shared/link/sendfilename.h"
#include "shared/link/sendqueue.h"
#include "shared/services/formini.h"
#include "shared/services/inidocument.h"
#include "tests/monitor/monitorgui.h"
#include "tests/monitor/monitorlogfiles.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testfiles.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

using monitortest::waitFor;

// The window comes last because it takes the table and its callback uses the queue, which in turn
// needs the folder. Destruction runs the other way, so the window goes first.
class Sender : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { guiApplication(); }

    void SetUp() override {
        // The INI file name is set globally, so it has to point into the scratch folder before the
        // window is shown.
        TFormIni::setfilename(iniPath());
        // The send file starts empty, so the records read back from it are those the test sent.
        sendFile = dir.writeFile(
            "Data/CAN-Data/" + sendFileName(encodeDateTime({2024, 3, 5}).value(), 1), {});
        msgentry e = defaultMsgEntry();
        e.CMD = 61;
        e.BC = 0xF0F0F0;
        e.FC = 0x800000;
        setEntryText(e, QStringLiteral("Handset key"));
        table.setEntry(0, e);
        window.setNoticeShower([this](const QString& text) { notices.append(text); });
    }

    QString iniPath() const {
        return zvpath::join(dir.localDir(), QStringLiteral("ZV20Sonde.ini"));
    }
    // A failed assertion here leaves just this helper, and the test goes on with its own checks.
    void open() {
        window.show();
        ASSERT_TRUE(waitFor([this] { return window.loaded(); }));
    }
    // As the user's edit: the grid takes it back when the cell is done.
    void edit(int row, int column, const QString& text) {
        window.grid().item(row, column)->setText(text);
    }
    QString cell(int row, int column) const { return window.grid().item(row, column)->text(); }
    std::vector<canmsg20> sent() const { return logtest::recordsOf(fileContent(sendFile)); }

    TestDataDir dir;
    QString sendFile;
    MsgTable table;
    SendQueue queue{dir.dataDir()};
    QStringList notices;
    TSendMsg window{table, [this](canmsg20& t) { return queue.sendcan(t, true); }};
};

TEST_F(Sender, WithoutStoredTelegramsEachRowIsZoneOneInItsOwnGroup) {
    open();
    EXPECT_EQ(window.windowTitle(), "Send Message");
    EXPECT_EQ(window.grid().rowCount(), 50);
    EXPECT_EQ(window.grid().columnCount(), 20);
    EXPECT_EQ(window.grid().horizontalHeaderItem(15)->text(), "Länge");
    // The first, an early and the last row stand for the fifty; the group number in column 18
    // equals the row index.
    for (int row : {0, 3, 49}) {
        EXPECT_EQ(cell(row, 0), "1");
        EXPECT_EQ(cell(row, 3), "00");
        EXPECT_EQ(cell(row, 18), QString::number(row));
    }
    EXPECT_TRUE(window.help().text().startsWith("Command und Datenbytes werden in HEX angezeigt."));
    EXPECT_EQ(window.help().text().count(u'\n'), 5);
    window.pressSend(4);
    // Row 4 is alone in its group, so one press gives one record.
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].zone, 1);
}

TEST_F(Sender, EditsAreTakenBackAndTheRowFollowsTheDecodingTable) {
    open();
    // A leading # means decimal: #61 is command 61, shown as 3D. Without it the text is
    // hexadecimal, so CA below is 202.
    edit(2, 3, "#61");
    EXPECT_EQ(window.telegrams().telegram(2).command, 61);
    EXPECT_EQ(cell(2, 3), "3D");
    EXPECT_EQ(cell(2, 4), "Handset key");
    EXPECT_EQ(window.grid().item(2, 4)->background().color(), QColor(0xF0, 0xF0, 0xF0));
    edit(2, 3, "CA");
    EXPECT_EQ(window.telegrams().telegram(2).command, 202);
    EXPECT_EQ(cell(2, 3), "CA");
    // A group number above 50 is cut down to 50 without a notice, unlike a byte out of range,
    // which is refused.
    edit(2, 18, "77");
    EXPECT_EQ(StoredTelegrams::group(window.telegrams().telegram(2)), 50);
    EXPECT_EQ(cell(2, 18), "50");
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(Sender, ByteAboveItsRangeIsRefusedVisibly) {
    open();
    // The valid 12 goes in first, so that the refusal of 300 can be seen to restore the previous
    // value and not a default.
    edit(5, 0, "12");
    edit(5, 0, "300");
    EXPECT_EQ(window.telegrams().telegram(5).zone, 12);
    EXPECT_EQ(cell(5, 0), "12");
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.front().contains("Zone"));
}

TEST_F(Sender, DataBeyondTheLengthIsGreyButKept) {
    open();
    // Data bytes start at column 5. A length of 3 covers D0 to D2, columns 5 to 7, so column 7 is
    // the last black one and D5 in column 10 is grey, yet its value is stored.
    edit(0, 15, "3");
    edit(0, 10, "5F"); // D5
    EXPECT_EQ(window.telegrams().telegram(0).data[5], 0x5F);
    EXPECT_EQ(window.grid().item(0, 10)->foreground().color(), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(window.grid().item(0, 7)->foreground().color(), QColor(0, 0, 0));
}

TEST_F(Sender, ArrowSendsTheWholeGroupInIndexOrderAndFlashes) {
    open();
    edit(3, 2, "4");
    // Row 3 joins row 7 in group 7. The receivers 4 and 5 tell the two records apart and prove
    // that the lower row is sent first, though row 7's button was pressed.
    edit(3, 18, "7");
    edit(7, 2, "5"); // row 7 is in group 7 already
    window.pressSend(7);
    auto records = sent();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].receiver, 4);
    EXPECT_EQ(records[1].receiver, 5);
    EXPECT_TRUE(window.sentMark(3));
    EXPECT_TRUE(window.sentMark(7));
    EXPECT_FALSE(window.sentMark(0));
    EXPECT_EQ(window.grid().item(3, TSendMsg::sendColumn)->background().color(), QColor(0, 0, 255));
    // The mark is taken back by the window itself after a while, so the test waits for up to three
    // seconds.
    ASSERT_TRUE(waitFor([this] { return !window.sentMark(3); }, 3000));
    EXPECT_EQ(window.grid().item(3, TSendMsg::sendColumn)->background().color(), Qt::white);
    // The button of either row sends the same group.
    window.pressSend(3);
    // The file keeps the first two records, so the second press brings it to four.
    EXPECT_EQ(sent().size(), 4u);
    // The send callback gets the telegram by reference and could change it; the group must survive
    // sending.
    EXPECT_EQ(StoredTelegrams::group(window.telegrams().telegram(3)), 7);
}

TEST_F(Sender, RefusedTelegramSaysMessageDeniedAndStillFlashes) {
    open();
    edit(1, 15, "7"); // 7 data bytes do not fit a normal line
    window.pressSend(1);
    EXPECT_EQ(notices, QStringList{"Message denied"});
    // The flash confirms the press and not the delivery: it comes although nothing reached the
    // file.
    EXPECT_TRUE(window.sentMark(1));
    EXPECT_TRUE(sent().empty());
}

TEST_F(Sender, ClosingSavesTheTelegramsWithTheirGroupsAndEscapeCloses) {
    open();
    edit(3, 18, "9");
    edit(3, 3, "CA");
    window.pressSend(3);
    monitortest::press(window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    IniDocument ini;
    ASSERT_TRUE(ini.open(iniPath()));
    // Two hexadecimal digits per byte: zone 01, sender, receiver, command CA, length, priority,
    // flags, ten data bytes, then the group, 09. In row 49 below, the untouched group 49 is
    // written as 31.
    EXPECT_EQ(ini.readString("MSG", "msg3", ""), "010000CA0000000000000000000000000009");
    EXPECT_EQ(ini.readString("MSG", "msg49", ""), "010000000000000000000000000000000031");
}

TEST_F(Sender, TelegramsAreReadFromTheIniFileAtTheFirstShow) {
    // The window object exists already, but it reads the file no earlier than its first show, so
    // this still arrives in time.
    ASSERT_TRUE(IniDocument::update(iniPath(), [](IniDocument& ini) {
        // zone 2, sender 252, receiver 3, command 3D, length 1, priority 5, flags 0, D0 07,
        // D1 to D9 0, group 4
        ini.writeString("MSG", "msg0",
                        "02FC033D01050007"
                        "000000000000000000"
                        "04");
    }));
    open();
    EXPECT_EQ(cell(0, 0), "2");
    EXPECT_EQ(cell(0, 4), "Handset key");
    EXPECT_EQ(cell(0, 5), "07");
    EXPECT_EQ(cell(0, 18), "4");
}

TEST_F(Sender, EnterFinishesACellAndGoesOnToTheNext) {
    open();
    const auto typeAndEnter = [this](int row, int column, const QString& text) {
        window.grid().setCurrentCell(row, column);
        window.grid().editItem(window.grid().item(row, column));
        QLineEdit* editor = nullptr;
        // The grid may still hold an editor of an earlier cell, so the visible one is taken.
        for (QLineEdit* candidate : window.grid().viewport()->findChildren<QLineEdit*>())
            if (candidate->isVisible())
                editor = candidate;
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        monitortest::press(*editor, Qt::Key_Return);
        // The move to the next cell may come after the key press has returned. The result of the
        // wait is not checked here, since the expectations after each call do that.
        waitFor([&] {
            return window.grid().currentRow() != row || window.grid().currentColumn() != column;
        });
    };
    typeAndEnter(0, 0, "5");
    EXPECT_EQ(window.telegrams().telegram(0).zone, 5);
    EXPECT_EQ(window.grid().currentColumn(), 1);
    typeAndEnter(0, 3, "1");
    EXPECT_EQ(window.grid().currentColumn(), 5); // past the decoded text
    typeAndEnter(0, 18, "2");
    // Column 18 is the last one to edit, so Enter wraps to the first column of the next row.
    EXPECT_EQ(window.grid().currentRow(), 1);
    EXPECT_EQ(window.grid().currentColumn(), 0);
}

TEST_F(Sender, NeverOpenedSenderWritesNothing) {
    // Nothing was loaded, so closing must not store telegrams or create the file.
    window.close();
    EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST_F(Sender, Screenshot) {
    open();
    edit(0, 3, "#61");
    edit(0, 15, "2");
    edit(0, 5, "11");
    edit(1, 16, "1");
    edit(1, 15, "3");
    edit(1, 3, "CA");
    window.pressSend(0);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER)));
    EXPECT_TRUE(window.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/sonde_sendmsg.png")));
}

} // namespace
