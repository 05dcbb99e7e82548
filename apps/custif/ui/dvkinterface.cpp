/*
 * Shows the state of the DravikInterface logic in a read-only window and lets two timers drive
 * that logic in turn. The boot timer repeats bootTick() until it reports Started, which starts the
 * exchange timer; refresh() then copies rows, connection state, clock text and error line into the
 * widgets after the ticks. The window holds m_logic by reference, so the logic must outlive it. An
 * ending is announced through finished(), with 1 for a start error and 0 when the main program is
 * gone.
 */
#include "apps/custif/ui/dvkinterface.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// In column order: the id for column 0, then the values that refresh() writes from column 1 on.
// There are nine titles for ten grid columns, so the last column stays untitled.
const char* const columnTitles[] = {"Mischer ID",        "Chargennr.",  "Dravik Char.nr.",
                                    "Auftragsnr.",       "Produktnr.",  "Produktver.",
                                    "Prod. Alternative", "Produktname", "Datum/Zeit"};
constexpr int valueColumnWidth = 140;

} // namespace

TDVK_Interface::TDVK_Interface(DravikInterface& logic, QWidget* parent)
    : QWidget(parent), m_logic(logic), m_edit1(new QLineEdit(this)),
      m_grid(new QTableWidget(gridRows, gridColumns, this)),
      m_connected(new QRadioButton(QStringLiteral("Connected"), this)), m_label1(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Dravik Datenbankinterface - Velmora"));
    resize(1045, 247);

    m_edit1->setReadOnly(true);
    // The mark shows the connection; the user does not set it.
    m_connected->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_connected->setFocusPolicy(Qt::NoFocus);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_label1->setMinimumWidth(
        m_label1->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 8);

    auto* status = new QHBoxLayout;
    status->addWidget(m_edit1, 1);
    status->addWidget(m_connected);
    status->addWidget(m_label1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(status);
    layout->addWidget(m_grid, 1);

    m_boot.setInterval(1000);
    m_timer1.setInterval(1000);
    connect(&m_boot, &QTimer::timeout, this, &TDVK_Interface::BootTimer);
    connect(&m_timer1, &QTimer::timeout, this, &TDVK_Interface::Timer1Timer);
    m_boot.start();
}

// Runs at every show, not just the first. setItem() deletes the title item it replaces, so
// repeated shows do not pile up items, but the widths of columns 1 to 8 go back to the fixed value
// each time.
void TDVK_Interface::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    for (int c = 0; c < int(std::size(columnTitles)); ++c)
        m_grid->setItem(0, c, new QTableWidgetItem(QString::fromUtf8(columnTitles[c])));
    for (int c = 1; c <= 8; ++c)
        m_grid->setColumnWidth(c, valueColumnWidth);
}

void TDVK_Interface::showMessages(const QStringList& messages) {
    for (const QString& message : messages)
        QMessageBox::critical(this, windowTitle(), message);
}

void TDVK_Interface::BootTimer() {
    // Stopped for the length of the tick and restarted only on Again, so the next try comes a full
    // interval after this one ended, and no boot tick can fire while a message box runs its own
    // event loop.
    m_boot.stop();
    const DravikInterface::BootResult result = m_logic.bootTick();
    switch (result.step) {
    case DravikInterface::BootStep::Again:
        m_boot.start();
        break;
    case DravikInterface::BootStep::Started:
        m_timer1.start();
        break;
    case DravikInterface::BootStep::ConfigError:
    case DravikInterface::BootStep::ConnectError:
        showMessages(result.messages);
        Q_EMIT finished(1);
        return;
    }
    refresh();
}

void TDVK_Interface::Timer1Timer() {
    if (m_logic.exchangeTick(QDateTime::currentDateTime()) ==
        DravikInterface::TickResult::MainProgramGone) {
        // Stopped before the signal, so that no later tick emits finished() a second time while
        // the program winds down.
        m_timer1.stop();
        Q_EMIT finished(0);
        return;
    }
    refresh();
}

void TDVK_Interface::refresh() {
    const auto& rows = m_logic.rows();
    // Grid row 0 holds the titles, so logic row r lands in grid row r + 1. With 257 grid rows, r =
    // 255 fills the last one (256) and further rows are not shown.
    for (int r = 0; r < rows.size() && r + 1 < gridRows; ++r) {
        const auto set = [&](int column, const QString& text) {
            QTableWidgetItem* item = m_grid->item(r + 1, column);
            if (!item)
                m_grid->setItem(r + 1, column, new QTableWidgetItem(text));
            else if (item->text() != text)
                item->setText(text);
        };
        set(0, rows[r].mixerId);
        for (int k = 0; k < exchangefiles::batchKeyCount; ++k)
            set(k + 1, rows[r].values[k]);
    }
    // The mixer ids are the plant's own names for its mixers, as long as it gives them; the
    // value columns keep their fixed width.
    const QAbstractItemView& view = *m_grid;
    // The column only ever grows: a shorter id later on does not make it jump back.
    if (const int idWidth = view.sizeHintForColumn(0); idWidth > m_grid->columnWidth(0))
        m_grid->setColumnWidth(0, idWidth);
    m_connected->setChecked(m_logic.connected());
    m_label1->setText(m_logic.clockText());
    // Set only on a change, because setting the text every second would undo the user's scrolling
    // and selection in a long message.
    if (m_edit1->text() != m_logic.errorLine()) {
        m_edit1->setText(m_logic.errorLine());
        m_edit1->setCursorPosition(0); // the start of a long message says what it is about
    }
}
