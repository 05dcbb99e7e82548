/*
 * Keeps the grid's cells as rows of strings, indexed by text number and column. Edits, undo and
 * redo pass through setCell, which drops positions outside the table, while propagation works on a
 * whole row at once. source() extracts what is worth storing for the writer and the compiler.
 */
#include "apps/tools/languagetool/languagetable.h"

namespace {

bool inTable(int number, int column) {
    return number >= 0 && number < LanguageTable::rowCount && column >= 0 &&
           column < mainColumnCount;
}

} // namespace

LanguageTable::LanguageTable() : m_rows(std::size_t(rowCount)) {
    for (int number = 0; number < rowCount; ++number)
        m_rows[std::size_t(number)][numberColumn] = QString::number(number);
}

const QString& LanguageTable::cell(int number, int column) const {
    // cell() returns a reference, so the empty answer needs an object that outlives the call.
    static const QString none;
    if (!inTable(number, column))
        return none;
    return m_rows[std::size_t(number)][std::size_t(column)];
}

void LanguageTable::setCell(int number, int column, const QString& value) {
    if (inTable(number, column))
        m_rows[std::size_t(number)][std::size_t(column)] = value;
}

// Runs backwards so that a cell changed twice in one action ends at its oldest value: for A to B,
// then B to C, it writes B and then A.
void LanguageTable::applyBefore(const CellChanges& changes) {
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        setCell(it->row, it->column, it->before);
}

void LanguageTable::applyAfter(const CellChanges& changes) {
    for (const CellChange& change : changes)
        setCell(change.row, change.column, change.after);
}

// With English "Stop" and copy "Halt", a language cell "Halt" becomes "Stop" and "Arrêt" stays. An
// empty copy matches the empty language cells, so these take the new English text too.
void LanguageTable::propagateEnglish(int number) {
    if (!inTable(number, englishColumn))
        return;
    Row& row = m_rows[std::size_t(number)];
    // Column 34 is the last one compared, so it still holds the old English text for the
    // language columns before it.
    for (int column = englishColumn; column <= englishCopyColumn; ++column)
        if (row[std::size_t(column)] == row[englishCopyColumn])
            row[std::size_t(column)] = row[englishColumn];
}

void LanguageTable::propagateAll() {
    for (int number = 0; number < rowCount; ++number) {
        const Row& row = m_rows[std::size_t(number)];
        if (row[englishColumn] != row[englishCopyColumn])
            propagateEnglish(number);
    }
}

LanguageTableSource LanguageTable::source() const {
    LanguageTableSource source;
    for (int number = 0; number < rowCount; ++number) {
        const Row& row = m_rows[std::size_t(number)];
        const auto key = uint16_t(number);
        if (!row[locationColumn].isEmpty())
            source.locations.emplace(key, row[locationColumn]);
        // Empty texts get no entry, so a missing key stands for an empty cell. The English copy
        // and the test value are not passed on.
        for (int language = 0; language < languageCount; ++language) {
            const QString& text = row[std::size_t(languageColumn(language))];
            if (!text.isEmpty())
                source.texts[std::size_t(language)].emplace(key, text);
        }
    }
    return source;
}
