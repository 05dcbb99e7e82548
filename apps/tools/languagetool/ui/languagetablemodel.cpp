/*
 * Adapts the editor's table to Qt's model interface without keeping cells of its own. Reads go
 * straight to the editor, and an edit goes through its validation before the views are told to
 * read again. Whoever changes the editor by another route has to call tableChanged or
 * headersChanged, or the grid keeps showing old content.
 */
#include "apps/tools/languagetool/ui/languagetablemodel.h"

#include "apps/tools/languagetool/languageeditor.h"

LanguageTableModel::LanguageTableModel(LanguageEditor& editor, QObject* parent)
    : QAbstractTableModel(parent), m_editor(editor) {}

// Qt also asks for the children of a cell; in a flat table a valid parent has none.
int LanguageTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : LanguageTable::rowCount;
}

int LanguageTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : mainColumnCount;
}

QVariant LanguageTableModel::data(const QModelIndex& index, int role) const {
    // The edit role gives the same text as the display role, so a cell editor opens with the
    // current content.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_editor.table().cell(index.row(), index.column());
}

QVariant LanguageTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return mainHeader(section, m_editor.textSet());
}

Qt::ItemFlags LanguageTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && LanguageEditor::isMainEditable(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool LanguageTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !LanguageEditor::isMainEditable(index.column()))
        return false;
    // The value taken may be shorter than the one typed. The return value is not needed, since
    // dataChanged makes the view read the cell again.
    m_editor.validateMainCell(index.row(), index.column(), value.toString());
    // English propagation may have changed the whole row.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), mainColumnCount - 1));
    Q_EMIT cellEdited(index.row(), index.column());
    return true;
}

void LanguageTableModel::tableChanged() {
    // Reports changed data instead of resetting the model, because a reset would lose the grid's
    // selection and current cell.
    Q_EMIT dataChanged(index(0, 0), index(LanguageTable::rowCount - 1, mainColumnCount - 1));
}

void LanguageTableModel::headersChanged() {
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, mainColumnCount - 1);
}
