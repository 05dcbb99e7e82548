/*
 * Shows the counters and the log of a TMorvekCounter and passes the user's orders to it. Clearing
 * and saving are calls to the counter, and the table and memo change when its countersChanged,
 * logAppended and logCleared signals arrive. The constructor connects these signals and then fills
 * the table and memo once with what the counter already holds. Captions are fetched again at each
 * activation, so a language change shows when the user returns to the window.
 */
#include "apps/main/ui/morvekcounterwindow.h"

#include "apps/main/morvekcounter.h"
#include "apps/main/morvektimetext.h"
#include "shared/services/language.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

constexpr int txtCaption = 890;
constexpr int txtCounters = 891;
constexpr int txtValue = 892;
constexpr int txtCount = 893;
constexpr int txtLogFile = 894;
constexpr int txtLastReset = 895;
constexpr int txtIndex = 896;
constexpr int txtSaveLog = 897;
constexpr int txtSaveAndClear = 903;

constexpr int columnIndex = 0;
constexpr int columnA = 1;
constexpr int columnB = 2;
constexpr int columnReset = 3;
// In the order of the column numbers above; the header labels in setCaptions follow the same
// order.
constexpr int columnWidths[] = {32, 48, 48, 180};

// Gives an empty string when the user cancels, which the callers take as an order to do nothing. A
// name typed without an ending gets one: log becomes log.txt.
QString askTextFile(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilter(QStringLiteral("txt (*.txt)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

// A missing value leaves the cell blank, while a present 0 shows as 0, so the two stay distinct.
QString valueText(const std::optional<uint16_t>& value) {
    return value ? QString::number(*value) : QString();
}

void setCell(QTableWidget& grid, int row, int column, const QString& text) {
    QTableWidgetItem* item = grid.item(row, column);
    // The table starts without items, so the first fill creates each one and later fills reuse it.
    // The flags leave out editing.
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid.setItem(row, column, item);
    }
    if (item->text() != text)
        item->setText(text);
}

} // namespace

MorvekCounterWindow::MorvekCounterWindow(TMorvekCounter& counter, const TLanguage& language,
                                         QWidget* parent)
    : QWidget(parent, Qt::Window), m_counter(counter), m_language(language),
      m_askFileName(askTextFile), Label1(new QLabel(this)), Label2(new QLabel(this)),
      AdvStringGrid1(new QTableWidget(morvekCounterCount, 4, this)),
      Memo1(new QPlainTextEdit(this)), Button1(new QPushButton(this)),
      Button2(new QPushButton(this)) {
    setObjectName(QStringLiteral("MorvekCounter"));
    // Closing only hides the window; it never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(420, 560);

    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    for (int column = 0; column < 4; ++column)
        AdvStringGrid1->setColumnWidth(column, columnWidths[column]);
    // Hidden but still filled by showCounters, so its number and header label must stay in place
    // for the later columns.
    AdvStringGrid1->setColumnHidden(columnA, true);
    // The reset column takes up the remaining width, so its entry in columnWidths is no fixed
    // size.
    AdvStringGrid1->horizontalHeader()->setStretchLastSection(true);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(AdvStringGrid1, 3);
    layout->addWidget(Label2);
    layout->addWidget(Memo1, 2);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &MorvekCounterWindow::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &MorvekCounterWindow::Button2Click);
    // Shortcuts of the window reach it whichever control has the focus.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto* clear = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete), this);
    connect(clear, &QShortcut::activated, &m_counter, &TMorvekCounter::ClearCounters);

    connect(&m_counter, &TMorvekCounter::countersChanged, this, &MorvekCounterWindow::showCounters);
    connect(&m_counter, &TMorvekCounter::logAppended, this, &MorvekCounterWindow::appendLog);
    connect(&m_counter, &TMorvekCounter::logCleared, this, &MorvekCounterWindow::clearLog);

    setCaptions();
    showCounters();
    appendLog(m_counter.log());
}

void MorvekCounterWindow::setCaptions() {
    setWindowTitle(m_language.gettext(txtCaption));
    Label1->setText(m_language.gettext(txtCounters) + u':');
    Label2->setText(m_language.gettext(txtLogFile) + u':');
    AdvStringGrid1->setHorizontalHeaderLabels(
        {m_language.gettext(txtIndex), m_language.gettext(txtValue), m_language.gettext(txtCount),
         m_language.gettext(txtLastReset)});
    Button1->setText(m_language.gettext(txtSaveLog));
    Button2->setText(m_language.gettext(txtSaveAndClear));
}

void MorvekCounterWindow::showCounters() {
    const MorvekCounterTable& table = m_counter.counters();
    // A row's number is the counter's index. Rows that are not visible are hidden rather than
    // removed, so this match holds whatever is shown.
    for (int index = 0; index < morvekCounterCount; ++index) {
        const MorvekCounterRow& row = table[index];
        setCell(*AdvStringGrid1, index, columnIndex, QString::number(index));
        setCell(*AdvStringGrid1, index, columnA, valueText(row.a));
        setCell(*AdvStringGrid1, index, columnB, valueText(row.b));
        setCell(*AdvStringGrid1, index, columnReset,
                row.reset ? morvektimetext(*row.reset) : QString());
        AdvStringGrid1->setRowHidden(index, !row.visible());
    }
}

void MorvekCounterWindow::appendLog(const QStringList& lines) {
    // An empty memo already holds one empty line, which the first log line takes; the memo's
    // own append would swallow leading empty lines.
    QTextCursor cursor(Memo1->document());
    cursor.movePosition(QTextCursor::End);
    for (const QString& line : lines) {
        // The count before this line decides: the first line goes into the existing empty block,
        // each later one opens a new block. An empty line followed by "a" in a cleared memo thus
        // gives two lines, the first empty.
        if (m_memoLines++ > 0)
            cursor.insertBlock();
        cursor.insertText(line);
    }
}

void MorvekCounterWindow::clearLog() {
    Memo1->clear();
    // Must go back to 0 with the text, or the next line would open a block and leave an empty line
    // on top.
    m_memoLines = 0;
}

bool MorvekCounterWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(event);
}

void MorvekCounterWindow::FormActivate() { setCaptions(); }

void MorvekCounterWindow::Button1Click() {
    const QString path = m_askFileName(this);
    if (!path.isEmpty())
        m_counter.saveLog(path);
}

void MorvekCounterWindow::Button2Click() {
    const QString path = m_askFileName(this);
    // The memo is not touched here; it empties when logCleared arrives. Cancelling the dialog
    // neither saves nor clears.
    if (!path.isEmpty())
        m_counter.saveAndClearLog(path);
}
