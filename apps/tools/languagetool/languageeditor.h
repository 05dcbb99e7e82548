#pragma once

#include "apps/tools/languagetool/cellhistory.h"
#include "apps/tools/languagetool/languagecolumns.h"
#include "apps/tools/languagetool/languagetable.h"
#include "shared/services/tcolor.h"

#include <QString>

#include <array>
#include <optional>

// The table the user worked in last; undo and redo act on its history.
enum class ActiveTable { Main, Detail };

// Marks of the detail table: the chosen language's row and changed texts in green, texts that
// still equal the English one in yellow.
inline constexpr TColor markGreen = TColor(32768);
inline constexpr TColor markYellow = TColor(65535);

// One row of the detail table: the header of the main column it shows, the language mark, the
// value and the value's colour.
struct DetailRow {
    QString header;
    TColor mark = TColor::white;
    QString value;
    TColor valueColour = TColor::white;
};

// What the language tool's window does with its two tables, without the window: the main table
// of all texts, the detail table of one text number (row i shows main column i), the undo and
// redo histories of both, English propagation and the chosen language. The window shows this
// state and passes the user's edits and selections in.
class LanguageEditor {
  public:
    static constexpr int historyDepth = 10;
    static constexpr int detailRowCount = 35; // main columns 0 to 34
    static constexpr int detailEnglishRow = englishColumn;
    static constexpr int detailEnglishCopyRow = englishCopyColumn;

    LanguageTable& table() { return m_table; }
    const LanguageTable& table() const { return m_table; }

    TextSet textSet() const { return m_set; }
    // Clears the detail table; the window then offers the set's file to load.
    void setTextSet(TextSet set);
    bool compileEnabled() const { return m_set == TextSet::K72F; }

    int language() const { return m_language; }
    // Out of 0 to 31 (as an old settings file may hold) the tool takes Deutsch.
    void setLanguage(int language);
    // English, the chosen language, the location, number and test columns; never the copy.
    bool isColumnVisible(int column) const;

    int currentRow() const { return m_currentRow; }
    int currentColumn() const { return m_currentColumn; }
    ActiveTable activeTable() const { return m_active; }

    // The detail table. Without a shown text number it is empty and takes no edits.
    std::optional<int> detailNumber() const { return m_detailNumber; }
    DetailRow detailRow(int row) const;
    bool isDetailEditable(int row) const;
    void clearDetail();
    void showDetail(int number);

    // A cell edit, before it is taken: the value is cut to what the file holds, an English
    // edit propagates, the edit becomes one undo step. Returns the value taken. Cells that are
    // not editable (numbers, copy, test column, the detail without a text) take nothing.
    static bool isMainEditable(int column);
    QString validateMainCell(int number, int column, const QString& value);
    QString validateDetailCell(int row, const QString& value);

    // Selecting a cell makes its table active; coming from the other table clears this table's
    // history, since edits through the other table went past it.
    void selectMainCell(int number, int column);
    void selectDetailCell(int row);

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

    // The chosen language's text of the current row, for the large text field.
    QString currentText() const;

    // A file was loaded into the table: the histories start anew and the detail shows the
    // loaded text.
    void tableLoaded();
    // The table was read again after a save: the detail shows what was read.
    void refreshDetail();
    // Texts of one language imported from another file, as one undoable step of the main
    // table.
    void applyImport(const CellChanges& changes);

  private:
    CellHistory& activeHistory();
    const CellHistory& activeHistory() const;
    // Whichever way the user reaches a table (a selection, or an edit of the cell that was
    // current before), coming from the other table starts its history anew: the other table's
    // edits went past it, and the detail's steps belong to the text it showed.
    void makeMainActive();
    void makeDetailActive();
    void propagateDetail();
    void writeDetailBack();

    LanguageTable m_table;
    TextSet m_set = TextSet::Zelva;
    int m_language = 0;
    int m_currentRow = 0;
    int m_currentColumn = englishColumn;
    ActiveTable m_active = ActiveTable::Main;
    std::optional<int> m_detailNumber;
    std::array<QString, detailRowCount> m_detail;
    CellHistory m_mainHistory{historyDepth};
    CellHistory m_detailHistory{historyDepth};
};
