/*
 * Checks editing a language table through two views: the main table with a row per text, and the
 * detail, which shows one text with a row per language. Selecting a main cell brings its text into
 * the detail; validating a cell cuts the value, stores it and carries an English edit over to
 * untranslated cells. Undo and redo belong to the active view, and their history starts anew when
 * the other view takes over. The fixture fills two rows with the same texts, so that an edit
 * reaching the wrong row shows.
 */
#include "apps/tools/languagetool/languageeditor.h"
#include "apps/tools/languagetool/languagefile.h"
#include "tests/languagetool/recordbytes.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int deutsch = 1;
constexpr int francais = 2;
constexpr int thai = 9;
constexpr int row = 5; // the text the tests edit

// A text whose Deutsch cell was never translated (it holds the English text, as a saved and
// reloaded table does), a French translation and an empty Thai cell.
class Editor : public ::testing::Test {
  protected:
    void SetUp() override {
        LanguageTable& table = editor.table();
        for (int number : {row, row + 1}) {
            table.setCell(number, languageColumn(0), u"Hello"_s);
            table.setCell(number, englishCopyColumn, u"Hello"_s);
            table.setCell(number, languageColumn(deutsch), u"Hello"_s);
            table.setCell(number, languageColumn(francais), u"Bonjour"_s);
        }
        editor.setLanguage(deutsch);
    }

    QString cell(int column, int number = row) const { return editor.table().cell(number, column); }

    // The user picks a cell and types a value into it.
    void editMain(int column, const QString& value, int number = row) {
        // Selecting first makes the main table active and puts this text into the detail;
        // AnEditWithoutANewSelectionStillSwitchesHistories covers validating without it.
        editor.selectMainCell(number, column);
        editor.validateMainCell(number, column, value);
    }
    // Edits whichever text the detail shows, so a main cell must have been selected before.
    void editDetail(int detailRow, const QString& value) {
        editor.selectDetailCell(detailRow);
        editor.validateDetailCell(detailRow, value);
    }

    LanguageEditor editor;
};

TEST_F(Editor, EnglishEditCarriesOverToUntranslatedCellsOnly) {
    editMain(englishColumn, u"Hi"_s);
    // Deutsch still equals the old English text and follows it, French differs and stays, and the
    // empty Thai cell is not filled.
    EXPECT_EQ(cell(languageColumn(0)), u"Hi"_s);
    EXPECT_EQ(cell(languageColumn(deutsch)), u"Hi"_s);
    EXPECT_EQ(cell(languageColumn(francais)), u"Bonjour"_s);
    EXPECT_EQ(cell(languageColumn(thai)), QString());
    EXPECT_EQ(cell(englishCopyColumn), u"Hi"_s);
    // The same texts in the next row are another text number.
    EXPECT_EQ(cell(languageColumn(deutsch), row + 1), u"Hello"_s);
    EXPECT_EQ(cell(englishCopyColumn, row + 1), u"Hello"_s);
}

TEST_F(Editor, EnglishEditInTheDetailCarriesOverTheSameWay) {
    editor.selectMainCell(row, englishColumn);
    editDetail(LanguageEditor::detailEnglishRow, u"Hi"_s);
    EXPECT_EQ(editor.detailRow(languageColumn(deutsch)).value, u"Hi"_s);
    EXPECT_EQ(editor.detailRow(languageColumn(francais)).value, u"Bonjour"_s);
    // Written back into the main table.
    EXPECT_EQ(cell(languageColumn(0)), u"Hi"_s);
    EXPECT_EQ(cell(languageColumn(deutsch)), u"Hi"_s);
    EXPECT_EQ(cell(languageColumn(francais)), u"Bonjour"_s);
    EXPECT_EQ(cell(englishCopyColumn), u"Hi"_s);
}

// column serves as main column and as detail row alike; taken is both the value returned and the
// one stored.
struct CutCase {
    int column;
    QString typed;
    QString taken;
};

TEST_F(Editor, EditsAreCutToWhatTheFileHolds) {
    const QString pair = u"\U0001F600"_s;
    // A location keeps 31 characters and a text 59 UTF-16 units. 58 letters and a pair make 60
    // units, and a cut at 59 would split the pair, so 58 stay; 57 and the pair fit exactly.
    const CutCase cases[] = {
        {locationColumn, QString(40, u'L'), QString(31, u'L')},
        {languageColumn(deutsch), QString(70, u'd'), QString(59, u'd')},
        // Half a surrogate pair is no character: the whole pair goes.
        {languageColumn(deutsch), QString(58, u'd') + pair, QString(58, u'd')},
        {languageColumn(deutsch), QString(57, u'd') + pair, QString(57, u'd') + pair},
    };
    for (const CutCase& c : cases) {
        editor.selectMainCell(row, c.column);
        EXPECT_EQ(editor.validateMainCell(row, c.column, c.typed), c.taken) << c.typed.size();
        EXPECT_EQ(cell(c.column), c.taken);
        editor.selectDetailCell(c.column);
        EXPECT_EQ(editor.validateDetailCell(c.column, c.typed), c.taken) << c.typed.size();
        EXPECT_EQ(cell(c.column), c.taken);
    }
}

TEST_F(Editor, NumbersCopyAndTestValueAreNotEditable) {
    for (int column : {numberColumn, englishCopyColumn, testColumn}) {
        editor.selectMainCell(row, column);
        editor.validateMainCell(row, column, u"99"_s);
    }
    // The number cell shows the row's own number, so it still reads 5 and not 99.
    EXPECT_EQ(cell(numberColumn), u"5"_s);
    EXPECT_EQ(cell(englishCopyColumn), u"Hello"_s);
    EXPECT_EQ(cell(testColumn), QString());
    // Row 0 of the detail is the number it shows; typing there must not move the text.
    editor.selectDetailCell(0);
    editor.validateDetailCell(0, u"7"_s);
    EXPECT_EQ(editor.detailNumber(), row);
    // Had the typed number been taken, the texts of the detail could have landed in row 7.
    EXPECT_EQ(editor.table().cell(7, languageColumn(francais)), QString());
}

TEST_F(Editor, AnEmptyDetailWritesNothingBack) {
    // Text 2047 is filled so that a write landing there, although the detail holds no text, would
    // show.
    editor.table().setCell(2047, languageColumn(0), u"Last"_s);
    editor.setTextSet(TextSet::K72F); // clears the detail
    EXPECT_FALSE(editor.detailNumber());
    editor.selectDetailCell(languageColumn(0));
    editor.validateDetailCell(languageColumn(0), u"typed"_s);
    EXPECT_EQ(editor.table().cell(2047, languageColumn(0)), u"Last"_s);
    EXPECT_EQ(editor.table().cell(2047, locationColumn), QString());
}

TEST_F(Editor, UndoAndRedoRowEdits) {
    editMain(languageColumn(deutsch), u"Hallo"_s);
    editMain(englishColumn, u"Hi"_s);
    EXPECT_EQ(cell(languageColumn(deutsch)), u"Hallo"_s); // translated: not carried over

    ASSERT_TRUE(editor.canUndo());
    editor.undo();
    EXPECT_EQ(cell(languageColumn(0)), u"Hello"_s);
    EXPECT_EQ(cell(englishCopyColumn), u"Hello"_s);
    editor.undo();
    EXPECT_EQ(cell(languageColumn(deutsch)), u"Hello"_s);
    EXPECT_FALSE(editor.canUndo());

    editor.redo();
    editor.redo();
    EXPECT_FALSE(editor.canRedo());
    EXPECT_EQ(cell(languageColumn(deutsch)), u"Hallo"_s);
    EXPECT_EQ(cell(languageColumn(0)), u"Hi"_s);
    // The detail shows the same text, so it has to follow undo and redo of the main table.
    EXPECT_EQ(editor.detailRow(LanguageEditor::detailEnglishRow).value, u"Hi"_s);
}

TEST_F(Editor, UndoOfAnEnglishEditTakesItsPropagationBack) {
    editMain(englishColumn, u"Hi"_s);
    ASSERT_EQ(cell(languageColumn(deutsch)), u"Hi"_s);
    // The English cell, its copy and the carried-over Deutsch cell change as one step, so a single
    // undo brings back all three.
    editor.undo();
    EXPECT_EQ(cell(languageColumn(0)), u"Hello"_s);
    EXPECT_EQ(cell(languageColumn(deutsch)), u"Hello"_s);
    EXPECT_EQ(cell(englishCopyColumn), u"Hello"_s);
    editor.redo();
    EXPECT_EQ(cell(languageColumn(deutsch)), u"Hi"_s);
    EXPECT_EQ(cell(englishCopyColumn), u"Hi"_s);
}

TEST_F(Editor, UndoAndRedoDetailEdits) {
    // Puts the text into the detail; the selections in editDetail then stay within one view, so
    // both edits share one history.
    editor.selectMainCell(row, englishColumn);
    editDetail(languageColumn(deutsch), u"Hallo"_s);
    editDetail(LanguageEditor::detailEnglishRow, u"Hi"_s);
    ASSERT_EQ(editor.activeTable(), ActiveTable::Detail);

    editor.undo();
    EXPECT_EQ(editor.detailRow(LanguageEditor::detailEnglishRow).value, u"Hello"_s);
    EXPECT_EQ(cell(languageColumn(0)), u"Hello"_s);
    EXPECT_EQ(cell(languageColumn(deutsch)), u"Hallo"_s);
    editor.undo();
    EXPECT_EQ(cell(languageColumn(deutsch)), u"Hello"_s);
    EXPECT_FALSE(editor.canUndo());
    editor.redo();
    EXPECT_EQ(cell(languageColumn(deutsch)), u"Hallo"_s);
    // One of the two steps taken back is still left, the English edit.
    EXPECT_TRUE(editor.canRedo());
}

TEST_F(Editor, ImportIsOneStepOfTheMainTable) {
    // Two records for two texts in one file: a single undo must take back both, which two separate
    // steps would not pass.
    QByteArray file;
    file += recordBytes(row, thai, {}, u"สวัสดี"_s);
    file += recordBytes(row + 1, thai, {}, u"ไทย"_s);
    editor.setLanguage(thai);
    // Brings the first text into the detail, to see that the import reaches it too.
    editor.selectMainCell(row, englishColumn);
    editor.applyImport(importChanges(editor.table(), file, thai));
    EXPECT_EQ(cell(languageColumn(thai)), u"สวัสดี"_s);
    EXPECT_EQ(cell(languageColumn(thai), row + 1), u"ไทย"_s);
    EXPECT_EQ(editor.detailRow(languageColumn(thai)).value, u"สวัสดี"_s);

    editor.undo();
    EXPECT_EQ(cell(languageColumn(thai)), QString());
    EXPECT_EQ(cell(languageColumn(thai), row + 1), QString());
    editor.redo();
    EXPECT_EQ(cell(languageColumn(thai), row + 1), u"ไทย"_s);
}

TEST_F(Editor, TenStepsAreKept) {
    // Twelve edits leave 12 in the cell; ten undos go back to 2, as the steps that wrote 1 and 2
    // have fallen out of the history.
    for (int i = 1; i <= 12; ++i)
        editMain(languageColumn(deutsch), QString::number(i));
    int undone = 0;
    while (editor.canUndo()) {
        editor.undo();
        ++undone;
    }
    EXPECT_EQ(undone, LanguageEditor::historyDepth);
    EXPECT_EQ(cell(languageColumn(deutsch)), u"2"_s);
}

TEST_F(Editor, ANewEditDropsWhatCouldBeRedone) {
    editMain(languageColumn(deutsch), u"Hallo"_s);
    editor.undo();
    ASSERT_TRUE(editor.canRedo());
    // Edits another column than the one taken back, so a wrong step undone later would show in the
    // Deutsch cell.
    editMain(languageColumn(francais), u"Salut"_s);
    EXPECT_FALSE(editor.canRedo());
    editor.undo();
    EXPECT_EQ(cell(languageColumn(francais)), u"Bonjour"_s);
    // The edit taken back before is gone from the history, not waiting to be undone twice.
    EXPECT_FALSE(editor.canUndo());
    EXPECT_EQ(cell(languageColumn(deutsch)), u"Hello"_s);
}

TEST_F(Editor, ComingFromTheOtherTableStartsTheHistoryAnew) {
    editMain(languageColumn(deutsch), u"Hallo"_s);
    // Selecting is enough to switch the view, before anything is typed; the Hallo step can then no
    // longer be undone.
    editor.selectDetailCell(languageColumn(francais));
    EXPECT_EQ(editor.activeTable(), ActiveTable::Detail);
    EXPECT_FALSE(editor.canUndo());
    editor.validateDetailCell(languageColumn(francais), u"Salut"_s);
    EXPECT_TRUE(editor.canUndo());
    // Going back does not bring the earlier history up again: neither Hallo nor Salut can be
    // undone now.
    editor.selectMainCell(row, englishColumn);
    EXPECT_FALSE(editor.canUndo());
}

TEST_F(Editor, AnEditWithoutANewSelectionStillSwitchesHistories) {
    // The detail cell was current before the user went to the main table; editing it again
    // gives no selection, and its old steps belong to another text.
    editor.selectMainCell(row, englishColumn);
    editDetail(languageColumn(francais), u"Salut"_s);
    editMain(languageColumn(deutsch), u"Hallo"_s, row + 1);
    // The detail shows row + 1 by now, so Coucou goes there. The Salut step belongs to row and
    // must be gone: one undo gives Bonjour in row + 1, and no second one may follow.
    editor.validateDetailCell(languageColumn(francais), u"Coucou"_s);
    editor.undo();
    EXPECT_EQ(cell(languageColumn(francais), row + 1), u"Bonjour"_s);
    EXPECT_FALSE(editor.canUndo());
    EXPECT_EQ(cell(languageColumn(francais)), u"Salut"_s);
}

TEST_F(Editor, DetailShowsTheRowWithItsMarks) {
    editMain(languageColumn(francais), u"Salut"_s);
    struct Expected {
        int row;
        QString header;
        QString value;
        TColor valueColour;
    };
    // Deutsch is both the chosen language and the cell that still holds the English text; of these
    // rows it alone has a yellow value and a green mark.
    const Expected expected[] = {
        {0, u"Text-Nr.:"_s, u"5"_s, TColor::white},
        {1, u"Location:"_s, QString(), TColor::white},
        {englishColumn, u"English"_s, u"Hello"_s, markGreen},
        {languageColumn(deutsch), u"Deutsch"_s, u"Hello"_s, markYellow},
        {languageColumn(francais), u"Francais"_s, u"Salut"_s, markGreen},
        {languageColumn(thai), u"Thai"_s, QString(), markGreen},
        {languageColumn(17), u"*Svenska"_s, QString(), markGreen},
        {languageColumn(30), QString(), QString(), markGreen},
    };
    for (const Expected& e : expected) {
        const DetailRow detail = editor.detailRow(e.row);
        EXPECT_EQ(detail.header, e.header) << e.row;
        EXPECT_EQ(detail.value, e.value) << e.row;
        EXPECT_EQ(detail.valueColour, e.valueColour) << e.row;
        EXPECT_EQ(detail.mark, e.row == languageColumn(deutsch) ? markGreen : TColor::white)
            << e.row;
    }
    editor.setTextSet(TextSet::K72F);
    // The header of row 1 changes with the text set, even though the detail holds no text now.
    EXPECT_EQ(editor.detailRow(1).header, u"Constant String:"_s);
}

TEST(EditorLanguage, OnlyTheChooserLanguagesAreTaken) {
    // Pairs of the number set and the one expected back: 0 and 29 are the outermost numbers taken,
    // and those outside end as 1, Deutsch.
    const std::pair<int, int> cases[] = {{0, 0}, {9, 9}, {29, 29}, {30, 1}, {40, 1}, {-1, 1}};
    for (const auto& [setting, taken] : cases) {
        LanguageEditor editor;
        editor.setLanguage(setting);
        EXPECT_EQ(editor.language(), taken) << setting;
    }
}

TEST(EditorLanguage, ShowsEnglishAndTheChosenLanguage) {
    LanguageEditor editor;
    editor.setLanguage(thai);
    for (int column = 0; column < mainColumnCount; ++column) {
        // The loop goes over all main columns, so the other languages and the English copy must be
        // hidden.
        const bool visible = column == numberColumn || column == locationColumn ||
                             column == englishColumn || column == languageColumn(thai) ||
                             column == testColumn;
        EXPECT_EQ(editor.isColumnVisible(column), visible) << column;
    }
}

} // namespace
