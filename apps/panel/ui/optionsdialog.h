#pragma once

#include "apps/panel/paneloptions.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QTableWidget;

// The options dialog of the station panel (F12): shows the options of the store, and on OK takes
// the dialog's values, drops rows that are no valid entries, saves "Panel2X.ini" and closes.
class TOptionsDialog : public QDialog {
    Q_OBJECT
  public:
    explicit TOptionsDialog(TOptions& options, QWidget* parent = nullptr);

    void showoptions();
    void setcaptions();
    // Sorts the grid's rows by the decimal values of column c, from row r on.
    static void sortgrid(QTableWidget& grid, int c, int r);

    QLineEdit* ButtonedEdit1;     // data folder
    QLineEdit* LabeledEdit1;      // program folder
    QLineEdit* LabeledEdit2;      // local data directory
    QLineEdit* Edit1;             // language name
    QTableWidget* AdvStringGrid1; // destinations
    QTableWidget* AdvStringGrid2; // alert devices
    QTableWidget* AdvStringGrid3; // visible columns
    QLineEdit* Edit2;             // password
    QLineEdit* Edit3;             // station name
    QCheckBox* CheckBox1;         // external confirm
    QCheckBox* CheckBox2;         // auto confirm
    QLineEdit* Edit5;             // auto confirm hours

  public Q_SLOTS:
    void Button1Click();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Button3Click();
    TOptions& m_options;
};

// The row names of the visible-columns grid and the headers of the main grids: language texts,
// or the quoted text for column 17.
QString columnname(int column);
