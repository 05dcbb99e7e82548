#pragma once

#include "apps/tools/languagetool/cellchange.h"
#include "apps/tools/languagetool/languagecolumns.h"
#include "shared/services/languagetablewriter.h"

#include <QString>

#include <array>
#include <vector>

// The language tool's main table in memory: every text number with its location, the texts of
// the 32 languages, the English copy and the test value, as the grid shows them.
class LanguageTable {
  public:
    static constexpr int rowCount = languageTextCount;

    // Numbers in column 0, everything else empty.
    LanguageTable();

    // Cells outside the table read empty and take no value.
    const QString& cell(int number, int column) const;
    void setCell(int number, int column, const QString& value);

    // The `before` (undo) or `after` (redo) values of an action.
    void applyBefore(const CellChanges& changes);
    void applyAfter(const CellChanges& changes);

    // English propagation of a row: every language cell that still holds the old English text
    // (the copy in column 34) takes the new one, and the copy follows.
    void propagateEnglish(int number);
    // The same for every row whose English text differs from its copy.
    void propagateAll();

    // The texts and locations as the file writer and the compiler take them.
    LanguageTableSource source() const;

  private:
    using Row = std::array<QString, mainColumnCount>;
    std::vector<Row> m_rows;
};
