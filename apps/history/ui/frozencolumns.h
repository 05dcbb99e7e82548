#pragma once

#include <QObject>

class QTableView;

// The first columns of a grid drawn once more over its left edge, so that they stay in view
// while the grid scrolls sideways: a remark far to the right can still be tied to its row's
// number and TAN. The copy shares the grid's model and follows its widths, hidden columns and
// rows; a width changed on the copy goes to the grid.
class FrozenColumns : public QObject {
    Q_OBJECT

  public:
    FrozenColumns(QTableView& grid, int count);

    QTableView& view() { return *m_view; }
    // Takes over the grid's column widths, hidden columns and rows and its row height.
    void follow();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void place();

    QTableView& m_grid;
    QTableView* m_view;
    const int m_count;
};
