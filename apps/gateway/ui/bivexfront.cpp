/*
 * Shows the state of the gateway's lines in a grid whose cells are made once and refilled. Nothing
 * here listens for changes: refresh() pulls a new list through the source's hooks, and fillRow
 * turns each entry into texts and a colour. Keys come in two ways, through the filter on the grid
 * and through the form's own handler, and both end in handleKey. Captions follow the language at
 * each showing, row texts only at the next refresh().
 */
#include "apps/gateway/ui/bivexfront.h"

#include "shared/model/zvbasic.h"
#include "shared/services/language.h"
#include "shared/services/ui/placementkeeper.h"

#include <QBrush>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <optional>
#include <utility>

namespace {

// Texts of the header row, column by column.
constexpr std::array<int, TBivexFront::gridColumns> headerTexts{37, 36, 41, 40, 39};
constexpr std::array<int, TBivexFront::gridColumns> columnWidths{50, 40, 55, 55, 250};
constexpr int captionText = 42;
constexpr int openText = 47;
constexpr int closedText = 48;
constexpr int aliveText = 11;
constexpr int probeOpenText = 44;
constexpr int probeClosedText = 43;
constexpr int dataFolderText = 38;
constexpr int headerHeight = 22;
constexpr QPoint defaultPosition{20, 20};
constexpr QSize defaultClientSize{497, 367};

// A row's gradient as colour values of the plant's old desktop (0x00BBGGRR).
struct RowColours {
    uint32_t from;
    uint32_t to;
};
constexpr RowColours greens{45056, 65280};
constexpr RowColours orangeToYellow{49407, 65535};
constexpr RowColours reds{208, 255};

// Red sits in the lowest byte, so the bytes are taken from the bottom up: 49407 is 0x00C0FF, which
// gives red 255, green 192, blue 0, an orange.
QColor fromColourValue(uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// A line that has not been looked at yet stays uncoloured.
std::optional<RowColours> rowColours(const GatewayPortView& view) {
    using Status = GatewayPortView::Status;
    if (view.status == Status::None)
        return std::nullopt;
    // Red is kept for a closed line whose status is ProbeClosed; a closed line with another
    // status, such as Error, gets orange to yellow.
    if (!view.open)
        return view.status == Status::ProbeClosed ? reds : orangeToYellow;
    // Being open is not enough for green: an open line with ProbeOpen or Error stays orange to
    // yellow until its status is Alive.
    return view.status == Status::Alive ? greens : orangeToYellow;
}

// A dead line's colours, for the bar that says the data folder cannot be written.
QString deadLineStyle() {
    return QStringLiteral("QLabel { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, "
                          "stop:1 %2); padding: 4px; font-weight: bold; }")
        .arg(fromColourValue(reds.from).name(), fromColourValue(reds.to).name());
}

} // namespace

// The ports hook must be set and ready before construction, because refresh() already calls it
// here. The statistics lambda reads the window title when it runs, so the box carries the caption
// of that moment.
TBivexFront::TBivexFront(BivexFrontSource source, TLanguage& language, QWidget* parent)
    : QWidget(parent, Qt::Window), m_source(std::move(source)), m_language(language),
      m_dataFolderBar(new QLabel(this)), m_grid(new QTableWidget(gridRows, gridColumns, this)),
      m_showStatistics(
          [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); }) {
    setObjectName(QStringLiteral("BivexFront"));
    m_placement = new PlacementKeeper(*this, PlacementKeeper::SaveOn::Request);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setFixedHeight(headerHeight);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The status column takes the width that is left, so there is nothing to scroll to.
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    // Every cell gets its item now, since item() returns null for a cell without one and fillRow
    // uses the result unchecked.
    for (int row = 0; row < gridRows; ++row)
        for (int column = 0; column < gridColumns; ++column)
            m_grid->setItem(row, column, new QTableWidgetItem);
    // The form sees the keys before the grid, which would take letters for its own search.
    m_grid->installEventFilter(this);
    for (int column = 0; column < gridColumns; ++column)
        m_grid->setColumnWidth(column, columnWidths[static_cast<size_t>(column)]);

    m_dataFolderBar->setObjectName(QStringLiteral("DataFolderBar"));
    m_dataFolderBar->setStyleSheet(deadLineStyle());
    m_dataFolderBar->setWordWrap(true);
    m_dataFolderBar->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_dataFolderBar);
    layout->addWidget(m_grid);

    move(defaultPosition);
    resize(defaultClientSize);
    setcaptions();
    refresh();
}

void TBivexFront::setcaptions() {
    QStringList headers;
    for (int number : headerTexts)
        headers.append(m_language.gettext(number));
    m_grid->setHorizontalHeaderLabels(headers);
    setWindowTitle(m_language.gettext(captionText) + u' ' + TZVBasic::getversion());
    m_dataFolderBar->setText(m_language.gettext(dataFolderText));
}

void TBivexFront::refresh() {
    const std::vector<GatewayPortView> ports = m_source.ports();
    for (int row = 0; row < gridRows; ++row) {
        // The place in the list is the row: with three lines, rows 0 to 2 show and the rest are
        // hidden. Entries beyond gridRows are not shown.
        const bool used = row < static_cast<int>(ports.size());
        m_grid->setRowHidden(row, !used);
        if (used)
            fillRow(row, ports[static_cast<size_t>(row)]);
    }
    // The hook is tested first because calling an empty std::function throws.
    const bool writable = !m_source.dataFolderWritable || m_source.dataFolderWritable();
    m_dataFolderBar->setVisible(!writable);
}

void TBivexFront::fillRow(int row, const GatewayPortView& view) {
    using Status = GatewayPortView::Status;
    QString status;
    switch (view.status) {
    case Status::None:
        // No text, to match the row that rowColours leaves uncoloured.
        break;
    case Status::Alive:
        status = m_language.gettext(aliveText);
        break;
    case Status::ProbeOpen:
        status = m_language.gettext(probeOpenText);
        break;
    case Status::ProbeClosed:
        status = m_language.gettext(probeClosedText);
        break;
    case Status::Error:
        // The view brings this text ready made; it does not pass through the language table.
        status = view.errorText;
        break;
    }
    const std::array<QString, gridColumns> texts{
        view.label, QString::number(view.zone),
        m_language.gettext(view.open ? openText : closedText), QString::number(view.rate), status};

    // Left as it is, this brush paints nothing, so setting it also clears the gradient of an
    // earlier status.
    QBrush background;
    if (const std::optional<RowColours> colours = rowColours(view)) {
        QLinearGradient gradient(0, 0, 1, 0);
        // In object mode 0 to 1 spans the whole painted area, whatever the column's width; in the
        // default mode the gradient would be one pixel wide.
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setColorAt(0, fromColourValue(colours->from));
        gradient.setColorAt(1, fromColourValue(colours->to));
        background = QBrush(gradient);
    }
    for (int column = 0; column < gridColumns; ++column) {
        QTableWidgetItem* item = m_grid->item(row, column);
        item->setText(texts[static_cast<size_t>(column)]);
        item->setBackground(background);
    }
}

void TBivexFront::savePlacement() const { m_placement->save(); }

void TBivexFront::setStatisticsShower(std::function<void(const QString&)> show) {
    // Replaces the message box. An empty function must not be passed, as Shift+E calls it
    // unchecked.
    m_showStatistics = std::move(show);
}

bool TBivexFront::eventFilter(QObject* watched, QEvent* event) {
    // The type is checked before the cast, which holds only for key events. Returning true keeps a
    // handled key from the grid; other keys go on to it.
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        handleKey(static_cast<const QKeyEvent&>(*event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TBivexFront::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(*event))
        QWidget::keyPressEvent(event);
}

// Returns true when the key was used, which stops both callers from passing it on. Shift is tested
// as one flag among others, so Ctrl+Shift+E works too, while a plain E is left to the grid.
bool TBivexFront::handleKey(const QKeyEvent& key) {
    if (key.key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key.key() == Qt::Key_E && key.modifiers().testFlag(Qt::ShiftModifier)) {
        m_showStatistics(sendstatistics(m_source.counters()));
        return true;
    }
    return false;
}

void TBivexFront::showEvent(QShowEvent* event) {
    // A language changed while the window was hidden reaches the headers and the title here.
    setcaptions();
    QWidget::showEvent(event);
}

void TBivexFront::closeEvent(QCloseEvent* event) {
    // Closing only hides the window: the gateway serves its lines without it.
    QWidget::closeEvent(event);
    // Sent for a close() from code as well as for the window's button; Escape arrives here through
    // handleKey.
    Q_EMIT closedByUser();
}
