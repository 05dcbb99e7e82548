/*
 * Lets the user edit the stored telegrams in a grid and send them by group. The first activation
 * builds the grid, reads the telegrams from the ini file and shows them; closing writes them back.
 * An edit runs from cellChanged through TakeMessageRow into m_telegrams, and the row is then
 * redrawn from there, so the grid is a view of that store. A row's button sends the whole group of
 * its telegram and marks the sent rows blue until the flash timer runs out.
 */
#include "apps/monitor/ui/sendmsgwindow.h"

#include "apps/monitor/monitorlog.h"
#include "apps/monitor/ui/designwidth.h"
#include "shared/services/formini.h"
#include "shared/services/inidocument.h"
#include "shared/services/ui/colorconvert.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct SendColumn {
    const char16_t* header;
    int width;
};

// The order must match the column numbers used by storedTelegramCells and takeMessageRow, because
// the cells and refused columns are matched by index. The last column, the button, lies outside
// StoredTelegrams::columns.
constexpr SendColumn sendColumns[TSendMsg::gridColumns] = {
    {u"Zone", 30},  {u"Send", 30}, {u"Rec.", 30}, {u"CMD", 30},   {u"CMD Txt", 130},
    {u"D0", 25},    {u"D1", 25},   {u"D2", 25},   {u"D3", 25},    {u"D4", 25},
    {u"D5", 25},    {u"D6", 25},   {u"D7", 25},   {u"D8", 25},    {u"D9", 25},
    {u"Länge", 25}, {u"Flag", 25}, {u"Prio", 25}, {u"Group", 35}, {u"Send", 35},
};

const QString helpText = QStringLiteral(
    "Command und Datenbytes werden in HEX angezeigt. Alle anderen Werte dezimal.\n"
    "Eingabe erfolgt entsprechen der Anzeige. Mit vorangestelltem # erfolgt die Eingabe bei "
    "HEX-Werten dezimal.\n"
    "Flags: 1 = longframe 0 = shortframe\n"
    "Bei BlockData D8: Prio=8, Länge um 1 erhöhen und Channelnummer im letzten Byte eintragen. "
    "CMD = #202. \n"
    "Channelnummer wird beim Versenden in das Commandbyte gemapt.\n"
    "Bei BlockData10: Prio = 9, Datenbyte 0 und 1 werden in Empfänger und Command gemapt. Empf = "
    "255 und CMD = #202 einstellen.");

constexpr int buttonInset = 3;   // the button is this much smaller than its cell
constexpr int textColumn = 4;    // the decoded text, not edited
constexpr int windowMargin = 90; // row numbers, scroll bar and frames beside the columns

QString refusedText(const std::vector<int>& columns) {
    QStringList names;
    for (int column : columns)
        names.append(QString::fromUtf16(sendColumns[column].header));
    return QStringLiteral("Value out of range 0 to 255: %1").arg(names.join(QStringLiteral(", ")));
}

} // namespace

TSendMsg::TSendMsg(const MsgTable& table, std::function<ZvResult(canmsg20&)> send, QWidget* parent)
    : QWidget(parent), m_table(table), m_send(std::move(send)), m_grid(new QTableWidget(this)),
      m_help(new QLabel(helpText, this)) {
    setObjectName(QStringLiteral("SendMsg"));
    setWindowTitle(QStringLiteral("Send Message"));
    // Wide enough for every column at the font in use.
    int columnsWidth = 0;
    for (const SendColumn& column : sendColumns)
        columnsWidth += designWidth(m_grid->fontMetrics(), column.width);
    resize(columnsWidth + windowMargin, 640);
    // Until setNoticeShower replaces it, notices go to the log.
    m_notice = [](const QString& text) { qCWarning(lcMonitor).noquote() << text; };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_help);

    // m_refillPending decides how much the next finished edit redraws: all rows if the current
    // cell has moved or a cell was clicked since the last full redraw, otherwise the edited row.
    connect(m_grid, &QTableWidget::cellChanged, this, &TSendMsg::cellChanged);
    // Once the user moves on, the row's text and colours follow the edit.
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int, int, int, int) { m_refillPending = true; });
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int, int) { m_refillPending = true; });
    // Enter finishes a cell and goes on to the next one, along the row and then down.
    connect(m_grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // The delegate gives this hint for Enter. The zero timer puts the move off until
                // the view has finished closing the editor.
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    QTimer::singleShot(0, this, &TSendMsg::advanceCell);
            });
    m_flashTimer.setInterval(flashInterval);
    connect(&m_flashTimer, &QTimer::timeout, this, &TSendMsg::flashTick);
}

void TSendMsg::setNoticeShower(std::function<void(const QString&)> show) {
    m_notice = std::move(show);
}

void TSendMsg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Activation does not always reach a window that was shown without the focus; the first show
    // counts as its first activation.
    firstActivation();
}

void TSendMsg::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        firstActivation();
}

// Reached from both showEvent and changeEvent, whichever comes first; m_loaded, set by
// LoadMessages, turns later calls away. The grid must be set up before ShowMessages, because
// ShowStoredMessage does nothing while the row count is wrong.
void TSendMsg::firstActivation() {
    if (m_loaded)
        return;
    setupSendGrid();
    LoadMessages();
    ShowMessages();
    m_refillPending = false;
}

void TSendMsg::setupSendGrid() {
    const QSignalBlocker blocker(m_grid);
    m_grid->setColumnCount(gridColumns);
    m_grid->setRowCount(StoredTelegrams::count);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    for (int column = 0; column < gridColumns; ++column) {
        // The title has to be in place before sectionSizeHint measures it below.
        m_grid->setHorizontalHeaderItem(
            column, new QTableWidgetItem(QString::fromUtf16(sendColumns[column].header)));
        // The design width is the least; a title wider than that widens its column.
        m_grid->setColumnWidth(
            column, std::max(designWidth(m_grid->fontMetrics(), sendColumns[column].width),
                             m_grid->horizontalHeader()->sectionSizeHint(column)));
    }
    for (int row = 0; row < StoredTelegrams::count; ++row) {
        auto* holder = new QWidget;
        auto* holderLayout = new QHBoxLayout(holder);
        // With an inset of 3, integer division gives margins of 2 left, 1 top, 1 right and 2
        // bottom, so 3 pixels in each direction.
        holderLayout->setContentsMargins(buttonInset / 2 + 1, buttonInset / 2, buttonInset / 2,
                                         buttonInset / 2 + 1);
        auto* button = new QPushButton(QStringLiteral("->"), holder);
        // A click on the button leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        holderLayout->addWidget(button);
        // The row is captured by value; its group is looked up at the press, so an edited group
        // counts at once.
        connect(button, &QPushButton::clicked, this, [this, row] { pressSend(row); });
        m_grid->setCellWidget(row, sendColumn, holder);
        // This item lies under the button's holder and carries the colour that paintSendCell sets,
        // seen in the margin round the button. Being merely enabled, it can be neither selected
        // nor edited.
        auto* item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled);
        m_grid->setItem(row, sendColumn, item);
        paintSendCell(row, false);
    }
}

void TSendMsg::LoadMessages() {
    IniDocument ini;
    const QString path = TFormIni::getfilename();
    // A missing file is a first start: every telegram its default.
    if (!path.isEmpty() && !ini.open(path) && QFile::exists(path))
        qCWarning(lcMonitor).noquote() << ini.errorString();
    m_telegrams.LoadMessages(ini);
    // closeEvent saves only when this is set, so closing a window that was never activated does
    // not write default telegrams to the file.
    m_loaded = true;
}

// An empty path skips the update and also counts as a failure; the log line then carries no error
// text.
bool TSendMsg::SaveMessages() {
    const QString path = TFormIni::getfilename();
    QString error;
    // The main window writes its placements into the same file: change it under its lock.
    if (path.isEmpty() ||
        !IniDocument::update(
            path, [this](IniDocument& ini) { m_telegrams.SaveMessages(ini); }, &error)) {
        qCWarning(lcMonitor).noquote()
            << QStringLiteral("The stored telegrams could not be saved: %1").arg(error);
        return false;
    }
    return true;
}

void TSendMsg::ShowMessages() {
    for (int index = 0; index < StoredTelegrams::count; ++index)
        ShowStoredMessage(index);
}

void TSendMsg::ShowStoredMessage(int index) {
    if (m_grid->rowCount() != StoredTelegrams::count)
        return;
    // setText and the colour setters emit cellChanged, which would take the partly filled row back
    // into the telegram.
    const QSignalBlocker blocker(m_grid);
    const auto cells = storedTelegramCells(m_telegrams.telegram(index), m_table);
    for (int column = 0; column < StoredTelegrams::columns; ++column) {
        QTableWidgetItem* item = m_grid->item(index, column);
        if (!item) {
            item = new QTableWidgetItem;
            m_grid->setItem(index, column, item);
        }
        const GridCell& cell = cells[static_cast<size_t>(column)];
        item->setText(cell.text);
        item->setBackground(cell.faceBackground ? QApplication::palette().brush(QPalette::Button)
                                                : QBrush(toQColor(cell.background)));
        item->setForeground(toQColor(cell.font));
        if (column == textColumn)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
}

// The row is taken into m_telegrams before anything is redrawn; the other way round, the redraw
// would replace the typed text with the old value.
void TSendMsg::cellChanged(int row, int column) {
    if (column >= StoredTelegrams::columns)
        return;
    TakeMessageRow(row);
    if (m_refillPending) {
        m_refillPending = false;
        ShowMessages();
    } else {
        ShowStoredMessage(row);
    }
}

// Converts the whole row, not just the edited cell; a cell without an item counts as empty text.
// Typing 300 under Zone keeps the old zone, redraws the row and reports "Value out of range 0 to
// 255: Zone".
void TSendMsg::TakeMessageRow(int index) {
    std::array<QString, StoredTelegrams::columns> cells;
    for (int column = 0; column < StoredTelegrams::columns; ++column)
        if (const QTableWidgetItem* item = m_grid->item(index, column))
            cells[static_cast<size_t>(column)] = item->text();
    const TakenRow taken = takeMessageRow(m_telegrams.telegram(index), cells);
    m_telegrams.setTelegram(index, taken.telegram);
    if (!taken.refusedColumns.empty()) {
        ShowStoredMessage(index);
        m_notice(refusedText(taken.refusedColumns));
    }
}

// From CMD, column 3, the step to 4 skips the decoded text and lands on D0. From Group, column 18,
// it goes to column 0 of the next row; in the last row it goes back to column 0 of that same row.
void TSendMsg::advanceCell() {
    int row = m_grid->currentRow();
    int column = m_grid->currentColumn() + 1;
    if (column == textColumn)
        ++column;
    if (column >= StoredTelegrams::columns) {
        column = 0;
        row = std::min(row + 1, StoredTelegrams::count - 1);
    }
    m_grid->setCurrentCell(row, column);
}

void TSendMsg::pressSend(int row) { SendGroup(StoredTelegrams::group(m_telegrams.telegram(row))); }

void TSendMsg::SendGroup(uint8_t group) {
    // Clears the marks of an earlier group that may still be flashing.
    flashTick();
    // The whole group has been handed to m_send before the first notice or mark appears.
    const auto sent = m_telegrams.SendGroup(group, m_send);
    // A denied telegram gives one notice and is marked like the others.
    for (const StoredTelegrams::Sent& s : sent) {
        if (s.result != ZvResult::Done)
            m_notice(QStringLiteral("Message denied"));
        m_sent[static_cast<size_t>(s.index)] = true;
        paintSendCell(s.index, true);
    }
    if (!sent.empty())
        m_flashTimer.start();
}

// Serves both as the timer's handler and as the reset before a new send. Stopping the timer here
// makes each flash a single interval.
void TSendMsg::flashTick() {
    for (int index = 0; index < StoredTelegrams::count; ++index) {
        if (!m_sent[static_cast<size_t>(index)])
            continue;
        m_sent[static_cast<size_t>(index)] = false;
        paintSendCell(index, false);
    }
    m_flashTimer.stop();
}

void TSendMsg::paintSendCell(int index, bool sent) {
    QTableWidgetItem* item = m_grid->item(index, sendColumn);
    // Before setupSendGrid there is no item to colour.
    if (!item)
        return;
    const QSignalBlocker blocker(m_grid);
    item->setBackground(toQColor(sent ? monitorcolour::blue : TColor::white));
}

void TSendMsg::keyPressEvent(QKeyEvent* event) {
    // A plain QWidget, unlike a QDialog, does not close on Escape by itself. close() leads to
    // closeEvent, so this way out saves too.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TSendMsg::closeEvent(QCloseEvent* event) {
    // The result is not used: the window closes even if saving fails, and SaveMessages has logged
    // the reason.
    if (m_loaded)
        SaveMessages();
    QWidget::closeEvent(event);
}
