/*
 * Lets the user edit the column options in a table and writes them back on confirmation.
 * FormActivate refills the table from the options at each showing, which drops edits left from an
 * earlier one, and Button1Click reads the cells back and accepts the dialog. Row n stands for
 * transport column n in both loops.
 */
#include "apps/history/ui/gridoptionsdialog.h"

#include "shared/services/language.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int missingWidth = 20;

} // namespace

THistGridOptions::THistGridOptions(ColumnOptions& options, QWidget* parent)
    : QDialog(parent), m_options(options) {
    setObjectName(QStringLiteral("HistGridOptions"));
    setWindowTitle(QStringLiteral("Grid Options"));
    AdvStringGrid1 = new QTableWidget(this);
    AdvStringGrid1->setColumnCount(3);
    AdvStringGrid1->verticalHeader()->hide();
    Button1 = new QPushButton(this);
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &THistGridOptions::Button1Click);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AdvStringGrid1);
    layout->addWidget(Button1);
    resize(300, 600);
}

void THistGridOptions::showEvent(QShowEvent* event) {
    FormActivate();
    QDialog::showEvent(event);
}

void THistGridOptions::FormActivate() {
    // Rows must exist before setItem can fill them. The table owns its items and deletes the one
    // it replaces, so repeated filling leaves none behind.
    AdvStringGrid1->setRowCount(transportColumnCount);
    for (int column = 0; column < transportColumnCount; ++column) {
        const int title = columntitle(column);
        AdvStringGrid1->setItem(column, 0,
                                new QTableWidgetItem(title ? langtext(title) : QString()));
        auto* shown = new QTableWidgetItem;
        // Without the editable flag the cell takes no text, only the tick.
        shown->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        shown->setCheckState(m_options.getenabled(column) ? Qt::Checked : Qt::Unchecked);
        AdvStringGrid1->setItem(column, 1, shown);
        AdvStringGrid1->setItem(column, 2,
                                new QTableWidgetItem(QString::number(m_options.getwidth(column))));
    }
    AdvStringGrid1->setColumnWidth(0, 100);
    AdvStringGrid1->setColumnWidth(1, 30);
    AdvStringGrid1->setColumnWidth(2, 100);
    setWindowTitle(langtext(126));
    AdvStringGrid1->setHorizontalHeaderLabels({langtext(127), QString(), langtext(128)});
    Button1->setText(langtext(129));
}

void THistGridOptions::Button1Click() {
    for (int column = 0; column < transportColumnCount; ++column) {
        bool ok = false;
        const QTableWidgetItem* width = AdvStringGrid1->item(column, 2);
        // ok stays false for a missing cell as well as for bad text: " 75 " gives 75, while "7.5"
        // or an empty cell gives missingWidth.
        const int value = width ? width->text().trimmed().toInt(&ok) : 0;
        m_options.setwidth(column, ok ? value : missingWidth);
        const QTableWidgetItem* shown = AdvStringGrid1->item(column, 1);
        m_options.setenabled(column, shown && shown->checkState() == Qt::Checked);
    }
    accept();
}

// Return and Enter confirm without a default button; other keys keep their usual meaning in
// QDialog.
void THistGridOptions::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Button1Click();
        return;
    }
    QDialog::keyPressEvent(event);
}
