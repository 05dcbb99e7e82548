#pragma once

#include <QAbstractTableModel>

class LanguageEditor;

// The main table as the grid shows it: the editor's table, its headers, and edits passed to the
// editor's cell validation.
class LanguageTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit LanguageTableModel(LanguageEditor& editor, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The editor changed cells behind the grid's back (undo, load, detail write-back).
    void tableChanged();
    void headersChanged();

  Q_SIGNALS:
    // A cell edit was validated and taken.
    void cellEdited(int number, int column);

  private:
    LanguageEditor& m_editor;
};
