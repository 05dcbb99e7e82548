#pragma once

#include "apps/history/columnoptions.h"

#include <QDialog>

class QTableWidget;
class QPushButton;

// "Grid Options": one row per transport grid column with its title, a shown box and its width.
// OK takes them over into the column options (a width that is no number becomes 20); Escape
// closes without taking anything.
class THistGridOptions : public QDialog {
    Q_OBJECT

  public:
    explicit THistGridOptions(ColumnOptions& options, QWidget* parent = nullptr);

    QTableWidget& grid() const { return *AdvStringGrid1; }
    QPushButton& okButton() const { return *Button1; }
    // Fills the rows from the options; every showing does this.
    void FormActivate();
    void Button1Click();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    ColumnOptions& m_options;
    QTableWidget* AdvStringGrid1 = nullptr;
    QPushButton* Button1 = nullptr;
};
