/*
 * Holds the editing state behind two views: the main table, and the detail table with a copy of
 * one text number's cells, a row for each column. An edit is cut to length, recorded in the
 * history of its own view and then stored; a detail edit changes the copy, which is then written
 * back to the main table. The view used last is the active one and decides whose steps undo and
 * redo take. After a load, tableLoaded has to be called to drop both histories and refresh the
 * copy.
 */
#include "apps/tools/languagetool/languageeditor.h"

#include "shared/services/languagetablewriter.h"

namespace {

constexpr int deutsch = 1;

int editLength(int column) {
    return column == locationColumn ? locationEditLength : textEditLength;
}

} // namespace

void LanguageEditor::setTextSet(TextSet set) {
    m_set = set;
    clearDetail();
}

void LanguageEditor::setLanguage(int language) {
    // Language 30 or 31, or a negative number, falls back to Deutsch.
    m_language = language >= 0 && language < chooserLanguageCount ? language : deutsch;
}

bool LanguageEditor::isColumnVisible(int column) const {
    if (column == englishCopyColumn)
        return false;
    // With language 3 chosen, column 5 shows beside English (column 2) and the other languages are
    // hidden.
    if (column > englishColumn && column <= lastLanguageColumn)
        return column == languageColumn(m_language);
    return column >= 0 && column < mainColumnCount;
}

DetailRow LanguageEditor::detailRow(int row) const {
    DetailRow detail;
    if (row < 0 || row >= detailRowCount)
        return detail;
    detail.header = mainHeader(row, m_set);
    detail.mark = row == languageColumn(m_language) ? markGreen : TColor::white;
    detail.value = m_detail[std::size_t(row)];
    if (m_detailNumber && row >= detailEnglishRow) {
        const bool untranslated =
            row > detailEnglishRow && detail.value == m_detail[detailEnglishRow];
        detail.valueColour = untranslated ? markYellow : markGreen;
    }
    return detail;
}

bool LanguageEditor::isDetailEditable(int row) const {
    return m_detailNumber && row >= locationColumn && row <= lastLanguageColumn;
}

void LanguageEditor::clearDetail() {
    m_detailNumber.reset();
    m_detail.fill(QString());
}

void LanguageEditor::showDetail(int number) {
    if (number < 0 || number >= LanguageTable::rowCount)
        return;
    m_detailNumber = number;
    for (int row = 0; row < detailRowCount; ++row)
        m_detail[std::size_t(row)] = m_table.cell(number, row);
}

bool LanguageEditor::isMainEditable(int column) {
    return column >= locationColumn && column <= lastLanguageColumn;
}

QString LanguageEditor::validateMainCell(int number, int column, const QString& value) {
    if (!isMainEditable(column) || number < 0 || number >= LanguageTable::rowCount)
        return m_table.cell(number, column);
    // Comes before record(), because on a change from the detail table it clears the main history
    // and would take the new step with it.
    makeMainActive();
    const QString taken = cutLanguageText(value, editLength(column));
    const QString before = m_table.cell(number, column);
    if (taken != before) {
        m_mainHistory.record({{number, column, before, taken}});
        m_table.setCell(number, column, taken);
    }
    if (column == englishColumn)
        m_table.propagateEnglish(number);
    m_currentRow = number;
    m_currentColumn = column;
    // Comes after the propagation so that the detail copy includes what that changed.
    showDetail(number);
    return taken;
}

QString LanguageEditor::validateDetailCell(int row, const QString& value) {
    if (!isDetailEditable(row))
        return row >= 0 && row < detailRowCount ? m_detail[std::size_t(row)] : QString();
    makeDetailActive();
    QString& cell = m_detail[std::size_t(row)];
    const QString taken = cutLanguageText(value, editLength(row));
    if (taken != cell) {
        // The column is a mere filler; undo and redo of the detail table use the row alone.
        m_detailHistory.record({{row, englishColumn, cell, taken}});
        cell = taken;
    }
    // Propagation works on the copy and must precede the write-back, or untranslated languages
    // would reach the main table with the old English.
    if (row == detailEnglishRow)
        propagateDetail();
    writeDetailBack();
    return taken;
}

void LanguageEditor::selectMainCell(int number, int column) {
    makeMainActive();
    showDetail(number);
    m_currentRow = number;
    m_currentColumn = column;
}

void LanguageEditor::selectDetailCell(int row) {
    if (row < 0 || row >= detailRowCount)
        return;
    makeDetailActive();
    writeDetailBack();
}

bool LanguageEditor::canUndo() const { return activeHistory().canUndo(); }

bool LanguageEditor::canRedo() const { return activeHistory().canRedo(); }

void LanguageEditor::undo() {
    const CellChanges changes = activeHistory().undo();
    if (changes.empty())
        return;
    if (m_active == ActiveTable::Main) {
        m_table.applyBefore(changes);
        m_table.propagateAll();
        showDetail(m_currentRow);
        return;
    }
    // Newest first, so that a cell changed twice in one step, A to B to C, ends at A.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        m_detail[std::size_t(it->row)] = it->before;
    propagateDetail();
    writeDetailBack();
}

void LanguageEditor::redo() {
    const CellChanges changes = activeHistory().redo();
    if (changes.empty())
        return;
    if (m_active == ActiveTable::Main) {
        m_table.applyAfter(changes);
        m_table.propagateAll();
        showDetail(m_currentRow);
        return;
    }
    for (const CellChange& change : changes)
        m_detail[std::size_t(change.row)] = change.after;
    propagateDetail();
    writeDetailBack();
}

QString LanguageEditor::currentText() const {
    return m_table.cell(m_currentRow, languageColumn(m_language));
}

void LanguageEditor::tableLoaded() {
    // The recorded steps hold texts of the table just replaced; undoing them would put those into
    // the new one.
    m_mainHistory.clear();
    m_detailHistory.clear();
    refreshDetail();
}

void LanguageEditor::applyImport(const CellChanges& changes) {
    makeMainActive();
    m_table.applyAfter(changes);
    m_mainHistory.record(changes);
    refreshDetail();
}

CellHistory& LanguageEditor::activeHistory() {
    return m_active == ActiveTable::Main ? m_mainHistory : m_detailHistory;
}

const CellHistory& LanguageEditor::activeHistory() const {
    return m_active == ActiveTable::Main ? m_mainHistory : m_detailHistory;
}

void LanguageEditor::makeMainActive() {
    // Detail edits reach the main table without a step in the main history, so the steps recorded
    // before them may no longer match its cells.
    if (m_active == ActiveTable::Detail)
        m_mainHistory.clear();
    m_active = ActiveTable::Main;
}

void LanguageEditor::makeDetailActive() {
    if (m_active == ActiveTable::Main)
        m_detailHistory.clear();
    m_active = ActiveTable::Detail;
}

void LanguageEditor::propagateDetail() {
    const QString oldEnglish = m_detail[detailEnglishCopyRow];
    // The copy row holds the English that the cells last followed. If it is Stop and the English
    // is now Halt, cells reading Stop become Halt and a translated one stays. The copy row comes
    // last and takes the new English too, ready for the next change.
    for (int row = detailEnglishRow; row <= detailEnglishCopyRow; ++row)
        if (m_detail[std::size_t(row)] == oldEnglish)
            m_detail[std::size_t(row)] = m_detail[detailEnglishRow];
}

void LanguageEditor::writeDetailBack() {
    if (!m_detailNumber)
        return;
    for (int column = locationColumn; column < detailRowCount; ++column)
        m_table.setCell(*m_detailNumber, column, m_detail[std::size_t(column)]);
}

void LanguageEditor::refreshDetail() {
    if (m_detailNumber)
        showDetail(*m_detailNumber);
}
