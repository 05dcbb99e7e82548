/*
 * Drives the message-table editor through its grid cells and holds the grid, the MsgTable behind
 * it and the file on disk against each other. The fixture builds the editor over one table and one
 * MsgTableFile, and swaps the notice display and the colour chooser for lambdas, so a test can
 * read the notices and decide the colour. An edited cell reaches the table at once; save writes
 * the table to the file, while undo and cancel bring the file's state back over unsaved edits.
 */
#include "apps/monitor/msgtablerows.h"
#include "apps/monitor/ui/msgeditor.h"
#include "platform/zvpath.h"
#include "tests/monitor/monitorgui.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

using monitortest::waitFor;

class Editor : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { guiApplication(); }

    // The entry goes into the table before show(), so the first fill of the grid already has it.
    // The wait for all 1024 rows matters because item() gives null for a cell that has not been
    // made, and the helpers below dereference it.
    void SetUp() override {
        editor.setNoticeShower([this](const QString& text) { notices.append(text); });
        editor.setColourChooser([this](const QColor&) { return chosen; });
        msgentry e = defaultMsgEntry();
        e.CMD = 71;
        e.BC = 0xE0FFE0;
        setEntryText(e, QStringLiteral("Zone state"));
        table.setEntry(0, e);
        editor.show();
        ASSERT_TRUE(waitFor([this] { return editor.grid().rowCount() == 1024; }));
    }

    QString path() const { return zvpath::join(dir.localDir(), QStringLiteral("MSGTable.zvw")); }
    QString cell(int row, int column) const { return editor.grid().item(row, column)->text(); }
    void edit(int row, int column, const QString& text) {
        editor.grid().item(row, column)->setText(text);
    }
    void select(int row) { editor.grid().setCurrentCell(row, 0); }

    // The order counts: file takes its directory from dir, and the editor is built over table and
    // file. Being last, the editor is also destroyed first, while all that it and its lambdas
    // refer to still exists.
    TestDataDir dir;
    MsgTable table;
    MsgTableFile file{dir.localDir()};
    QStringList notices;
    // Empty stands for a chooser that was cancelled.
    std::optional<QColor> chosen;
    TMsgEd editor{table, file};
};

TEST_F(Editor, ShowsEveryEntryInItsColumns) {
    EXPECT_EQ(editor.windowTitle(), "Message Editor");
    EXPECT_EQ(editor.grid().columnCount(), 15);
    EXPECT_EQ(editor.grid().horizontalHeaderItem(8)->text(), "CC-Filter");
    EXPECT_EQ(cell(0, 0), "71");
    // The last column repeats the command of column 0 in hex: 4 * 16 + 7 = 71.
    EXPECT_EQ(cell(0, 14), "0x47");
    EXPECT_EQ(cell(0, 10), "Zone state");
    EXPECT_EQ(editor.grid().item(0, 11)->background().color(), QColor(0xE0, 0xFF, 0xE0));
    EXPECT_EQ(editor.grid().item(0, 9)->background().color(), QColor(0, 0xFF, 0));
    EXPECT_EQ(cell(1023, 7), "255");
}

TEST_F(Editor, EditedCellsGoIntoTheTableAndBothCommandColumnsFollow) {
    // 0x7B is 7 * 16 + 11 = 123. An edit of either command column must rewrite the other.
    edit(4, msgColCmdHex, "0x7B");
    EXPECT_EQ(table.GetEntry(4).CMD, 123);
    EXPECT_EQ(cell(4, msgColCmd), "123");
    edit(5, msgColCmd, "123");
    EXPECT_EQ(cell(5, msgColCmdHex), "0x7B");
    // The text has 21 characters and loses its last one, without a notice. A data byte that is no
    // number likewise turns into 0 silently.
    edit(5, msgColText, "Twenty-one characters");
    EXPECT_EQ(entryText(table.GetEntry(5)), "Twenty-one character");
    EXPECT_EQ(cell(5, msgColText), "Twenty-one character");
    edit(5, msgColDat0, "nonsense");
    EXPECT_EQ(cell(5, msgColDat0), "0x00");
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(Editor, ValueAboveAByteIsRefusedVisibly) {
    // The 8 is set first so that the refusal of 300 can be told from a fall back to the default:
    // the cell must return to the last good value.
    edit(0, msgColPrio, "8");
    edit(0, msgColPrio, "300");
    EXPECT_EQ(table.GetEntry(0).Prio, 8);
    EXPECT_EQ(cell(0, msgColPrio), "8");
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.front().contains("Prio"));
}

TEST_F(Editor, ColourCellsOpenTheChooser) {
    chosen = QColor(0x10, 0x20, 0x30);
    Q_EMIT editor.grid().cellClicked(0, msgColBC);
    // Entry colours keep red in the lowest byte, so red 0x10, green 0x20, blue 0x30 gives
    // 0x302010.
    EXPECT_EQ(table.GetEntry(0).BC, 0x302010u);
    EXPECT_EQ(editor.grid().item(0, msgColText)->background().color(), *chosen);
    chosen = QColor(0xFF, 0, 0);
    Q_EMIT editor.grid().cellClicked(0, msgColFC);
    EXPECT_EQ(table.GetEntry(0).FC, 0x0000FFu);
    EXPECT_EQ(editor.grid().item(0, msgColText)->foreground().color(), *chosen);
    chosen.reset(); // cancelled
    Q_EMIT editor.grid().cellClicked(0, msgColBC);
    EXPECT_EQ(table.GetEntry(0).BC, 0x302010u);
}

TEST_F(Editor, InsertAndDeleteNeedASelectedRow) {
    // With no row selected both calls must leave the table as it is.
    editor.insertRow();
    editor.deleteRow();
    EXPECT_EQ(table.GetEntry(0).CMD, 71);
    EXPECT_EQ(table.GetEntry(1).CMD, 0);
    select(0);
    // selectedRow() counts from 1, the grid from 0.
    EXPECT_EQ(editor.selectedRow(), 1);
    // Inserting doubles the selected entry, so command 71 now stands in rows 0 and 1. It takes two
    // deletions at row 0 to bring a default entry there.
    editor.insertRow();
    EXPECT_EQ(table.GetEntry(1).CMD, 71);
    EXPECT_EQ(cell(1, 0), "71");
    editor.deleteRow();
    editor.deleteRow();
    EXPECT_EQ(table.GetEntry(0).CMD, 0);
    ASSERT_TRUE(waitFor([this] { return editor.rowEdit().text() == "1"; }));
}

TEST_F(Editor, SaveWritesTheTableAndCloses) {
    edit(0, msgColText, "Saved");
    editor.save();
    EXPECT_FALSE(editor.isVisible());
    MsgTable again;
    ASSERT_EQ(file.LoadTable(again), TableFileState::Complete);
    EXPECT_EQ(entryText(again.GetEntry(0)), "Saved");
}

TEST_F(Editor, FailedSaveIsShownAndKeepsTheEditorOpenWithItsEdits) {
    edit(0, msgColText, "Not yet saved");
    {
        // The limit is far below the table's 61440 bytes, so the write breaks off part way. The
        // block confines it to this one save.
        const FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.set());
        editor.save();
    }
    EXPECT_TRUE(editor.isVisible());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.front().contains("MSGTable.zvw"));
    EXPECT_EQ(entryText(table.GetEntry(0)), "Not yet saved");
    // There was no file before, so a partly written one must not be left under the table's name.
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(Editor, UndoAndCancelReloadTheFileAndClosingOtherwiseKeepsTheEdits) {
    // Puts "Zone state" on disk, the state that undo and cancel have to restore.
    ASSERT_TRUE(file.SaveTable(table));
    edit(0, msgColText, "Edited");
    editor.undo();
    EXPECT_EQ(entryText(table.GetEntry(0)), "Zone state");
    EXPECT_EQ(cell(0, msgColText), "Zone state");
    edit(0, msgColText, "Edited");
    // Escape closes the window without reading the file, so the edit survives until cancel reloads
    // it.
    monitortest::press(editor.grid(), Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(entryText(table.GetEntry(0)), "Edited"); // in memory, not saved
    editor.show();
    editor.cancel();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(entryText(table.GetEntry(0)), "Zone state");
}

TEST_F(Editor, Screenshot) {
    msgentry e = defaultMsgEntry();
    e.CMD = 200;
    e.FC = 0x808080;
    setEntryText(e, QStringLiteral("Block start"));
    table.setEntry(1, e);
    msgentry hidden = defaultMsgEntry();
    hidden.CMD = 5;
    hidden.Display = 0;
    setEntryText(hidden, QStringLiteral("CC order"));
    table.setEntry(2, hidden);
    msgentry end = defaultMsgEntry();
    end.CMD = 255;
    end.Display = 255;
    table.setEntry(3, end);
    // setEntry changes the table behind the grid's back; ShowTable brings the new rows into the
    // picture.
    editor.ShowTable();
    select(1);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER)));
    EXPECT_TRUE(editor.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/sonde_msgeditor.png")));
}

} // namespace
