/*
 * Shows the decoding table in a grid and writes edits straight back into the shared MsgTable. A
 * finished cell edit or a chosen colour goes through TakeTableRow, which rebuilds the entry from
 * the whole row, stores it and refills the grid from the table. Because the table itself is
 * changed at once, undo and cancel get the old state back by reloading the file. Code that fills
 * the grid blocks its signals, since cellChanged would otherwise take the half-filled cells for
 * user edits.
 */
#include "apps/monitor/ui/msgeditor.h"

#include "apps/monitor/msgtablerows.h"
#include "apps/monitor/ui/designwidth.h"
#include "shared/services/ui/colorconvert.h"

#include <QApplication>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int rowTimerInterval = 250; // ms
constexpr int windowMargin = 100;     // row numbers, scroll bar and frames beside the columns

// Packs red into the lowest byte, then green, then blue: red 255, green 128, blue 0 gives
// 0x0080FF. Alpha is dropped.
TColor toTColor(const QColor& colour) {
    return static_cast<TColor>(static_cast<uint32_t>(colour.red()) |
                               static_cast<uint32_t>(colour.green()) << 8 |
                               static_cast<uint32_t>(colour.blue()) << 16);
}

void paint(QTableWidgetItem& item, const GridCell& cell) {
    item.setText(cell.text);
    item.setBackground(toQColor(cell.background));
    item.setForeground(toQColor(cell.font));
}

// The numbers index msgTableColumns(), so they must be valid grid columns.
QString refusedText(const std::vector<int>& columns) {
    QStringList names;
    for (int column : columns)
        names.append(QString::fromUtf16(msgTableColumns()[static_cast<size_t>(column)].header));
    return QStringLiteral("Value out of range 0 to 255: %1").arg(names.join(QStringLiteral(", ")));
}

} // namespace

// The table and the file are held by reference and must outlive the dialog. The grid stays empty
// until the first show or the first ShowTable.
TMsgEd::TMsgEd(MsgTable& table, const MsgTableFile& file, QWidget* parent)
    : QDialog(parent), m_table(table), m_file(file), m_grid(new QTableWidget(this)),
      m_rowEdit(new QLineEdit(this)) {
    setObjectName(QStringLiteral("MsgEd"));
    setWindowTitle(QStringLiteral("Message Editor"));
    setModal(true);
    // Wide enough for every column at the font in use.
    int columnsWidth = 0;
    for (const MsgTableHeading& heading : msgTableColumns())
        columnsWidth += designWidth(m_grid->fontMetrics(), heading.width);
    resize(columnsWidth + windowMargin, 640);

    m_notice = [this](const QString& text) {
        // The editor is modal; its messages are too.
        QMessageBox::information(this, windowTitle(), text);
    };
    m_chooseColour = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(initial, this);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };

    auto* buttons = new QHBoxLayout;
    const auto addButton = [&](const QString& caption, void (TMsgEd::*action)()) {
        auto* button = new QPushButton(caption, this);
        // Buttons in a QDialog are auto-default; without this, the Enter that finishes a cell edit
        // could also press one of them.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, action);
        buttons->addWidget(button);
    };
    addButton(QStringLiteral("undo"), &TMsgEd::undo);
    addButton(QStringLiteral("delete"), &TMsgEd::deleteRow);
    addButton(QStringLiteral("insert"), &TMsgEd::insertRow);
    m_rowEdit->setReadOnly(true);
    m_rowEdit->setMaximumWidth(60);
    buttons->addWidget(m_rowEdit);
    buttons->addStretch();
    addButton(QStringLiteral("Cancel"), &TMsgEd::cancel);
    addButton(QStringLiteral("Save"), &TMsgEd::save);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);

    connect(m_grid, &QTableWidget::cellChanged, this, &TMsgEd::cellChanged);
    connect(m_grid, &QTableWidget::cellClicked, this, &TMsgEd::cellClicked);
    // Qt reports row -1 when there is no current cell, which becomes 0, the value for no
    // selection.
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { m_selectedRow = row + 1; });
    m_rowTimer.setInterval(rowTimerInterval);
    // The field is refreshed by the timer rather than by the selection, so it can lag behind by up
    // to one interval.
    connect(&m_rowTimer, &QTimer::timeout, this,
            [this] { m_rowEdit->setText(QString::number(m_selectedRow)); });
    m_rowTimer.start();
}

void TMsgEd::setNoticeShower(std::function<void(const QString&)> show) {
    m_notice = std::move(show);
}

void TMsgEd::setColourChooser(ColourChooser choose) { m_chooseColour = std::move(choose); }

// Changes only the table; the caller has to run ShowTable to bring the grid into line.
void TMsgEd::LoadTable() { m_file.LoadTable(m_table); }

void TMsgEd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is opened again; the grid is built and filled here
    // just the first time. Later openings rely on done() having refreshed it.
    if (m_activated)
        return;
    m_activated = true;
    setupTableGrid();
    ShowTable();
    m_grid->setFocus();
}

void TMsgEd::setupTableGrid() {
    const QSignalBlocker blocker(m_grid);
    m_grid->setColumnCount(msgTableColumnCount);
    m_grid->setRowCount(MsgTable::size);
    for (int column = 0; column < msgTableColumnCount; ++column) {
        const MsgTableHeading& heading = msgTableColumns()[static_cast<size_t>(column)];
        m_grid->setHorizontalHeaderItem(column,
                                        new QTableWidgetItem(QString::fromUtf16(heading.header)));
        m_grid->setColumnWidth(column, designWidth(m_grid->fontMetrics(), heading.width));
    }
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
}

void TMsgEd::ShowTable() {
    // Lets ShowTable run before the first show, for example from undo, when the grid has no rows
    // yet.
    if (m_grid->rowCount() != MsgTable::size)
        setupTableGrid();
    const QSignalBlocker blocker(m_grid);
    for (int entry = 0; entry < MsgTable::size; ++entry)
        showRow(entry);
}

// Must run with the grid's signals blocked, as ShowTable does: each setText would otherwise come
// back through cellChanged. Existing items are reused, so pointers to them stay valid across a
// refill.
void TMsgEd::showRow(int entry) {
    const auto cells = msgEntryCells(m_table.GetEntry(entry));
    for (int column = 0; column < msgTableColumnCount; ++column) {
        QTableWidgetItem* item = m_grid->item(entry, column);
        if (!item) {
            item = new QTableWidgetItem;
            m_grid->setItem(entry, column, item);
        }
        // These cells take no typing; BC and FC get their colours through cellClicked.
        if (column == msgColBC || column == msgColFC || column == msgColEd)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        paint(*item, cells[static_cast<size_t>(column)]);
    }
}

void TMsgEd::cellChanged(int row, int column) { TakeTableRow(row, column); }

// Reads the texts of the whole row and takes both colours from the backgrounds of the BC and FC
// cells. editedColumn tells takeTableRow which cell caused the call.
void TMsgEd::TakeTableRow(int entry, int editedColumn) {
    if (entry < 0 || entry >= MsgTable::size)
        return;
    std::array<QString, msgTableColumnCount> texts;
    for (int column = 0; column < msgTableColumnCount; ++column)
        if (const QTableWidgetItem* item = m_grid->item(entry, column))
            texts[static_cast<size_t>(column)] = item->text();
    const auto colourOf = [&](int column) {
        const QTableWidgetItem* item = m_grid->item(entry, column);
        return item ? toTColor(item->background().color()) : TColor::white;
    };
    const TakenEntry taken = takeTableRow(m_table.GetEntry(entry), texts, colourOf(msgColBC),
                                          colourOf(msgColFC), editedColumn);
    m_table.setEntry(entry, taken.entry);
    // The refill comes before the notice, so the grid already shows what the table holds while the
    // message is open.
    ShowTable();
    if (!taken.refusedColumns.empty())
        m_notice(refusedText(taken.refusedColumns));
}

void TMsgEd::cellClicked(int row, int column) {
    if (column != msgColBC && column != msgColFC)
        return;
    QTableWidgetItem* item = m_grid->item(row, column);
    if (!item)
        return;
    const std::optional<QColor> chosen = m_chooseColour(item->background().color());
    if (!chosen)
        return;
    {
        // Setting a colour also emits cellChanged. Blocking it inside these braces leaves the
        // single TakeTableRow call below, made after both cells have their new colour.
        const QSignalBlocker blocker(m_grid);
        item->setBackground(*chosen);
        QTableWidgetItem* textItem = m_grid->item(row, msgColText);
        if (textItem && column == msgColBC)
            textItem->setBackground(*chosen);
        else if (textItem)
            textItem->setForeground(*chosen);
    }
    TakeTableRow(row, column);
}

void TMsgEd::undo() {
    LoadTable();
    ShowTable();
}

void TMsgEd::deleteRow() {
    if (m_selectedRow < 1)
        return;
    // m_selectedRow counts from 1 and entries from 0: selected row 3 deletes entry 2.
    m_table.deleteEntry(m_selectedRow - 1);
    ShowTable();
}

void TMsgEd::insertRow() {
    if (m_selectedRow < 1)
        return;
    m_table.insertEntry(m_selectedRow - 1);
    ShowTable();
}

void TMsgEd::cancel() {
    // The edits are already in the shared table, so closing alone would keep them.
    LoadTable();
    reject();
}

void TMsgEd::save() {
    QString error;
    if (!m_file.SaveTable(m_table, &error)) {
        // The edits stay: the user may free the disk or the folder and save again.
        m_notice(error);
        return;
    }
    accept();
}

// accept() and reject() both end here, as does closing the window. The refill matters because
// showEvent does not fill the grid a second time.
void TMsgEd::done(int result) {
    ShowTable();
    QDialog::done(result);
}
