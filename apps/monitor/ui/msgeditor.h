#pragma once

#include "apps/monitor/msgtable.h"
#include "apps/monitor/msgtablefile.h"

#include <QColor>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <optional>

class QLineEdit;
class QTableWidget;

// The "Message Editor" (form MsgEd): the decoding table in a grid of 1024 rows and 15 columns,
// one entry per row, taken back into the table whenever a cell edit is finished. "undo" reloads
// the file, "Cancel" reloads it and closes, "Save" writes it and closes; any other close keeps
// the edited table in memory without saving it. A save that fails is shown and the editor stays
// open with its edits.
class TMsgEd : public QDialog {
    Q_OBJECT

  public:
    // Chooses a colour starting from the given one; nothing when the user cancels.
    using ColourChooser = std::function<std::optional<QColor>(const QColor&)>;

    TMsgEd(MsgTable& table, const MsgTableFile& file, QWidget* parent = nullptr);

    void setNoticeShower(std::function<void(const QString&)> show);
    void setColourChooser(ColourChooser choose);

    // Loads the table from the file (default entries for what it lacks).
    void LoadTable();
    // All 1024 rows from the table.
    void ShowTable();

    // The buttons' work.
    void undo();
    void deleteRow();
    void insertRow();
    void cancel();
    void save();

    QTableWidget& grid() const { return *m_grid; }
    QLineEdit& rowEdit() const { return *m_rowEdit; }
    // The grid row selected last, counted from 1 for the first entry; 0 before any selection.
    int selectedRow() const { return m_selectedRow; }

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void setupTableGrid();
    void showRow(int entry);
    void cellChanged(int row, int column);
    void cellClicked(int row, int column);
    void TakeTableRow(int entry, int editedColumn);

    MsgTable& m_table;
    const MsgTableFile& m_file;
    QTableWidget* m_grid;
    QLineEdit* m_rowEdit;
    QTimer m_rowTimer;
    std::function<void(const QString&)> m_notice;
    ColourChooser m_chooseColour;
    int m_selectedRow = 0;
    bool m_activated = false;
};
