/*
 * Runs the station panel's main window: two grids of transports over all screens, with alerts, the
 * reading module and the options dialog. A startup timer does one step per tick, loading options
 * and setup and then starting the history copy and the scan. After that the refresh timer takes
 * records from the scan, keeps a copy of each shown one in m_rows and redraws the rows that
 * changed. Row buttons build telegrams from those copies. Worker notices are queued to the window,
 * and closing saves the layout before the workers are stopped.
 */
#include "apps/panel/ui/panelmain.h"

#include "apps/panel/panellayout.h"
#include "apps/panel/panellog.h"
#include "apps/panel/rowcommands.h"
#include "apps/panel/rowtexts.h"
#include "apps/panel/ui/alertwindow.h"
#include "apps/panel/ui/cellgradient.h"
#include "apps/panel/ui/dravikmodul.h"
#include "apps/panel/ui/optionsdialog.h"
#include "apps/panel/ui/panelicons.h"
#include "apps/panel/zvpanelscan.h"
#include "shared/link/zvsetup.h"
#include "shared/model/transportkind.h"
#include "shared/model/zvclock.h"
#include "shared/plant/historylock.h"
#include "shared/plant/zvhistcopy.h"
#include "shared/services/formini.h"
#include "shared/services/language.h"
#include "shared/services/ui/notices.h"
#include "shared/services/ui/placementkeeper.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstring>

namespace {

// Height of a data row and of the header. The same two values go into the row count in
// fitgridrows, so the count matches what is drawn.
constexpr int defaultRowHeight = 50;
constexpr int fixedRowHeight = 60;

// Creates a missing item on first use, enabled but neither selectable nor editable, since the
// panel only displays. The grid owns it from then on.
QTableWidgetItem* itemAt(QTableWidget& grid, int row, int column) {
    QTableWidgetItem* item = grid.item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid.setItem(row, column, item);
    }
    return item;
}

} // namespace

// Builds the widgets and the timers but starts nothing except the clock timer: the startup timer
// waits for the first show event and the refresh timer for the last startup step. Event filters go
// onto the grids while this still runs, so eventFilter has to cope with a half-built window.
TMain::TMain(TOptions& options, QWidget* parent) : QMainWindow(parent), m_options(options) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Station Info"));
    setWindowFlag(Qt::FramelessWindowHint);
    QFont font(QStringLiteral("Arial Unicode MS"));
    setFont(font);

    // The folders are known before the options are: the local data directory by its rule.
    m_basic.setdbdir(QString());
    TFormIni::setfilename(panelLayoutPath(m_basic.getzvdir().localdir));
    m_notices = new Notices(panelCategory, this);
    m_histcopy = std::make_unique<ZVHistCopy>();
    // The queued call carries the text by value into the window's own thread, where widgets may be
    // touched, whichever thread reports it.
    m_histcopy->setNoticeHandler([this](const QString& text) {
        QMetaObject::invokeMethod(
            this, [this, text] { notice(text); }, Qt::QueuedConnection);
    });

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Vertical, central);
    m_splitter->setHandleWidth(39);
    m_splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: teal; }"));
    layout->addWidget(m_splitter);
    for (int g = 0; g < 2; ++g) {
        auto* panel = new QWidget(m_splitter);
        panel->setMinimumHeight(2);
        auto* panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        panelLayout->setSpacing(0);
        m_captions[g] = new QLabel(panel);
        QFont captionFont = font;
        captionFont.setPixelSize(47);
        m_captions[g]->setFont(captionFont);
        m_captions[g]->setFixedHeight(57);
        panelLayout->addWidget(m_captions[g]);
        auto* row = new QHBoxLayout;
        // Two rows are just a start; fitgridrows sets the real number from the height of the grid.
        m_grids[g] = new QTableWidget(2, panelGridColumns, panel);
        m_grids[g]->setObjectName(g == 0 ? QStringLiteral("AdvStringGrid1")
                                         : QStringLiteral("AdvStringGrid2"));
        m_grids[g]->setItemDelegate(new CellGradientDelegate(m_grids[g]));
        m_grids[g]->verticalHeader()->hide();
        m_grids[g]->verticalHeader()->setDefaultSectionSize(defaultRowHeight);
        m_grids[g]->horizontalHeader()->setFixedHeight(fixedRowHeight);
        m_grids[g]->horizontalHeader()->setDefaultSectionSize(200);
        m_grids[g]->horizontalHeader()->setIconSize(QSize(40, 40));
        m_grids[g]->setIconSize(QSize(50, 40));
        m_grids[g]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_grids[g]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_grids[g]->setSelectionMode(QAbstractItemView::NoSelection);
        // A display: no cell is to look selected (the wheel and the row buttons need no focus).
        m_grids[g]->setFocusPolicy(Qt::NoFocus);
        // The filter sits on both the grid and its viewport: the resize is watched for on the
        // grid, while mouse events arrive at the viewport.
        m_grids[g]->installEventFilter(this);
        m_grids[g]->viewport()->installEventFilter(this);
        row->addWidget(m_grids[g]);
        m_scrollbars[g] = new QScrollBar(Qt::Vertical, panel);
        // The value -1 lies below the normal range and means that the bar has not been positioned
        // yet; RefreshTimer looks for it and then moves the minimum to 0.
        m_scrollbars[g]->setMinimum(-1);
        m_scrollbars[g]->setValue(-1);
        // Following is on exactly while the bar stands at its end. Scrolling up switches it off,
        // so new records do not pull the view away, and returning to the end switches it on again.
        connect(m_scrollbars[g], &QScrollBar::valueChanged, this,
                [this, g](int value) { m_follow[g] = value == m_scrollbars[g]->maximum(); });
        row->addWidget(m_scrollbars[g]);
        panelLayout->addLayout(row);
        if (g == 0)
            m_panel4 = panel;
    }
    setCentralWidget(central);
    m_clock = new QLabel(this);
    // At least the panel's 200 pixels, wider when the date and time in the large font need it.
    m_clock->setMinimumWidth(200);
    m_clock->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusBar()->addPermanentWidget(m_clock);

    m_alert = new TAlert(this);
    m_dravikmodul = new TDravikModul(this);

    m_startup = new QTimer(this);
    m_startup->setInterval(500);
    connect(m_startup, &QTimer::timeout, this, &TMain::StartupTimer);
    m_refresh = new QTimer(this);
    m_refresh->setInterval(300);
    connect(m_refresh, &QTimer::timeout, this, &TMain::RefreshTimer);
    m_timer1 = new QTimer(this);
    m_timer1->setInterval(1000);
    connect(m_timer1, &QTimer::timeout, this, &TMain::Timer1Timer);
    m_timer1->start();

    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F11), this), &QShortcut::activated, this,
            &TMain::massconfirm);
    connect(new QShortcut(QKeySequence(Qt::Key_F12), this), &QShortcut::activated, this,
            &TMain::showoptions);
    // Held as a function in a member, so massconfirm depends on a yes or no answer and not on a
    // message box.
    m_question = [this](const QString& text) {
        return QMessageBox::warning(this, windowTitle(), text,
                                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };

    // The window covers the rectangle around all screens: two screens of 1920 x 1080 side by side
    // give 3840 x 1080.
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens())
        desktop = desktop.united(screen->geometry());
    setGeometry(desktop);
}

// Repeats the stop that closeEvent makes, for a window destroyed without being closed. The
// workers' handlers hold a pointer to this window, so they must end before its members go.
TMain::~TMain() { stopthreads(); }

void TMain::stopthreads() {
    // The scan is not created before startup step 4, while the history copy exists from the
    // constructor on.
    if (m_scan)
        m_scan->terminate();
    m_histcopy->terminate();
}

void TMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window can be shown more than once; the flag keeps the startup steps from beginning again.
    if (!m_activated) {
        m_activated = true;
        firstactivation();
    }
}

void TMain::firstactivation() {
    m_startup->start();
    // The button size comes first because the check boxes are drawn to fit it: 50 - 5 gives 45,
    // and 45 - 7 gives a box size of 38.
    m_buttonsize = defaultRowHeight - 5;
    loadlayout();
    m_statusicons = statusicons();
    m_kindicons = kindicons();
    const int s = m_buttonsize - 7;
    // Unticked at position 0 and ticked at position 1, as fillpanelrow picks them.
    m_checkboxes = {checkbox(s, false), checkbox(s, true)};
    raise();
    activateWindow();
}

// Does one step per tick of 500 ms, so the window stays responsive in between; step 5 is reached
// after about 3 seconds at the earliest. The order matters: step 0 loads the options whose folders
// the later steps use, and refreshing starts last, when the scan exists. Step 1 does nothing but
// pass a tick.
void TMain::StartupTimer() {
    // A step that runs an event loop of its own, such as a message box, could let the timer fire
    // again; the flag keeps that tick from repeating the step.
    if (m_busy)
        return;
    m_busy = true;
    switch (m_step) {
    case 0: {
        statusBar()->setStyleSheet(QStringLiteral("font-size: 18pt"));
        // The folders are taken before the options are loaded, because the language folder set
        // next is derived from them.
        m_options.takefolders();
        TLanguage::instance().setlangdir(m_options.getoptions().dirs.progdir);
        m_options.loadoptions();
        const PanelOptions o = m_options.getoptions();
        m_basic.setdbdir(o.dirs.dbdir);
        m_zvfe.init(o.dirs.dbdir, LinkMode::Viewer);
        setupcolumns();
        m_rows = {};
        break;
    }
    case 2:
        m_setup =
            std::make_unique<TSetup>(m_options.getoptions().dirs.dbdir, TLanguage::instance());
        m_setup->loadsetup();
        break;
    case 3:
        // The source folder has to be set before the worker is started.
        m_histcopy->copyhistory(m_options.getoptions().dirs.dbdir);
        m_histcopy->start();
        break;
    case 4:
        // The scan gets a function instead of a copy of the options, so a call to it returns the
        // options in force at that moment, including changes made in the dialog.
        m_scan = std::make_unique<ZVPanelScan>(
            historyCopyPath(m_options.getoptions().dirs.localdir),
            [this] { return m_options.getoptions(); },
            [this](const QString& text) {
                QMetaObject::invokeMethod(
                    this, [this, text] { notice(text); }, Qt::QueuedConnection);
            });
        m_scan->start();
        // Port 0 means that no reader is configured, so the module is not started.
        if (m_options.getoptions().modulport != 0)
            m_dravikmodul->startmodul(m_options.getoptions());
        break;
    case 5:
        m_startup->stop();
        m_refresh->start(300);
        break;
    default:
        break;
    }
    ++m_step;
    m_busy = false;
}

void TMain::Timer1Timer() {
    m_clock->setText(datetimetext(zvclock::now()));
    // Puts the current cell back into row 0, which is hidden, so that no visible cell is marked as
    // current; NoUpdate leaves the selection alone.
    for (QTableWidget* grid : m_grids)
        grid->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
}

// Applies captions, header texts and column visibility from the options. It runs at startup and
// again after the options dialog, so it has to work on grids already in use: setting a header item
// replaces the earlier one.
void TMain::setupcolumns() {
    const PanelOptions o = m_options.getoptions();
    m_captions[0]->setText(langtext(911) + QStringLiteral("   ") + o.statname);
    m_captions[1]->setText(langtext(910) + QStringLiteral("   ") + o.statname);
    for (int g = 0; g < 2; ++g) {
        QTableWidget& grid = *m_grids[g];
        for (int c = 0; c < panelGridColumns; ++c) {
            auto* header = new QTableWidgetItem;
            if (c >= panelcol::repeat && c <= panelcol::countdown)
                header->setIcon(QIcon(headerpicture(c)));
            else
                header->setText(columnname(c));
            grid.setHorizontalHeaderItem(c, header);
            // A column is hidden by giving it width 0. One that becomes visible again is narrower
            // than 10 and gets 100, while a width of 10 or more, such as one from the saved
            // layout, is kept. Columns from panelColumns on are always hidden, as no row fills
            // them.
            if (!o.columnvisible(c, g) || c >= panelColumns)
                grid.setColumnWidth(c, 0);
            else if (grid.columnWidth(c) < 10)
                grid.setColumnWidth(c, 100);
        }
    }
}

// Copies the scan's current records into the grids. The ring is read between dataready and
// releasedata, so no entry may be fetched after the release. m_counter adapts the pace: rounds
// without data raise it and slow the timer to 1 and then 2 seconds, while rounds with data lower
// it. From its top value 10 it takes 21 rounds with data to reach the 500 ms interval.
void TMain::RefreshTimer() {
    if (!m_scan || !m_scan->dataready()) {
        m_counter = std::min(m_counter + 1, 10);
        m_refresh->setInterval(m_counter > 2 ? 2000 : 1000);
        return;
    }
    for (int g = 0; g < 2; ++g) {
        QTableWidget& grid = *m_grids[g];
        QScrollBar& bar = *m_scrollbars[g];
        const int rows = grid.rowCount();
        // The row count includes the hidden row 0, so rows - 1 records are visible. With 100
        // records and 11 rows the maximum is 90, and the bar at 0 shows the last ten entries. The
        // floor of 2 applies when the records do not fill the grid.
        const int max = std::max(m_scan->ringcount(g) - rows + 1, 2);
        bar.setMaximum(max);
        if (m_follow[g])
            bar.setValue(max);
        // First positioning of a bar still at -1: from here on its range starts at 0 and it
        // follows the end.
        if (bar.value() < 0) {
            bar.setMinimum(0);
            bar.setValue(max);
            m_follow[g] = true;
        }
        // Fills from the bottom row upwards, and entry numbers grow on the way up. With 11 rows
        // and a maximum of 90, the bar at 90 puts entry 0 into row 10 and entry 9 into row 1; at
        // 85 the bottom row shows entry 5. Row 0 is never reached.
        for (int i = 0; i <= rows - 2; ++i) {
            const int r = rows - 1 - i;
            const int n = max + i - bar.value();
            transport record{};
            if (m_scan->getringentry(n, g, record)) {
                // Such a row is drawn anew in each round with data even if its record is
                // unchanged, because its rendering is given the current time. In the second grid
                // the kind alone decides; in the first one the three flags must also be clear.
                const bool running =
                    record.kind == transportkind::parkedCarrier &&
                    (g == 1 || (record.flags & (transportFlagClosed | transportFlagNotArrived |
                                                transportFlagArrivalMail)) == 0);
                // Comparing the raw bytes with the copy last drawn spares unchanged rows the
                // rebuilding of their items and buttons.
                if (std::memcmp(&record, &m_rows[g][r], sizeof record) != 0 || running) {
                    m_rows[g][r] = record;
                    fillpanelrow(record, r, g);
                }
                grid.setRowHeight(r, defaultRowHeight);
            } else {
                // Resetting the copy makes a record that returns to this row count as changed, so
                // it is drawn again.
                m_rows[g][r] = transport{};
                clearrow(r, g);
            }
        }
    }
    // Alerts are thus checked on rounds with data only, not on the idle ones that returned above.
    checkstationalerts();
    m_scan->releasedata();
    if (--m_counter < -10) {
        m_counter = -10;
        m_refresh->setInterval(500);
    }
}

void TMain::clearrow(int row, int g) {
    QTableWidget& grid = *m_grids[g];
    for (int c = 0; c < panelColumns; ++c) {
        // takeItem passes ownership to the caller, so the item has to be deleted here; deleting
        // null for an empty cell does nothing.
        delete grid.takeItem(row, c);
        grid.removeCellWidget(row, c);
    }
}

// Lets the free function of the same name decide texts, colours, icons and buttons, and then
// carries its result into the widgets. The context supplies what the record lacks: the time,
// device names and station statuses.
void TMain::fillpanelrow(const transport& record, int row, int g) {
    const PanelOptions o = m_options.getoptions();
    RowContext context;
    context.extconfirm = o.extconfirm;
    context.now = zvclock::now();
    context.devname = [this](int32_t dest) {
        return m_setup ? m_setup->getdevname(dest) : QString();
    };
    context.readstatus = [this](uint16_t id) -> std::optional<zvstatus> {
        zvstatus status{};
        status.id = id;
        // A status that cannot be read is passed on as no value, so the rendering can tell it from
        // a status full of zeros.
        if (m_basic.readstatus(status) != ZvResult::Done)
            return std::nullopt;
        return status;
    };
    const PanelRow rendered = ::fillpanelrow(record, context);
    QTableWidget& grid = *m_grids[g];
    for (int c = 0; c < panelColumns; ++c) {
        QTableWidgetItem* item = itemAt(grid, row, c);
        item->setText(rendered.text[c]);
        // Clears the old picture in all cells; the status and kind cells get their new one after
        // the loop.
        item->setData(Qt::DecorationRole, QVariant());
        // Columns before the error column take the row's gradient and those after it an empty one.
        // The error column prefers a gradient of its own and falls back to the row's, and a status
        // gradient, if there is one, replaces the row's in the status cell.
        Gradient colour = c < panelcol::error ? rendered.row : Gradient{};
        if (c == panelcol::error)
            colour = rendered.errorcell.value_or(rendered.row);
        if (c == panelcol::status && rendered.statuscell)
            colour = *rendered.statuscell;
        setCellGradient(*item, colour);
        // Removes buttons left from the record shown here before; those that still apply are made
        // anew below.
        grid.removeCellWidget(row, c);
    }
    // An index outside the list, a negative one included, gives a null pixmap, and the cell shows
    // no picture.
    const auto icon = [](const std::vector<QPixmap>& icons, int i) {
        return i >= 0 && i < static_cast<int>(icons.size()) ? icons[i] : QPixmap();
    };
    itemAt(grid, row, panelcol::status)
        ->setData(Qt::DecorationRole, icon(m_statusicons, rendered.statusicon.index));
    itemAt(grid, row, panelcol::kind)
        ->setData(Qt::DecorationRole, icon(m_kindicons, rendered.kindicon));
    const auto button = [&](int column, const QString& caption, const QPixmap& glyph) {
        auto* b = new QPushButton(caption);
        b->setFixedSize(m_buttonsize, m_buttonsize);
        if (!glyph.isNull()) {
            b->setIcon(QIcon(glyph));
            b->setIconSize(glyph.size());
        }
        // The click remembers the grid position and not the record, so the command goes to
        // whichever record the row holds when it is clicked.
        connect(b, &QPushButton::clicked, this,
                [this, g, row, column] { rowcommand(g, row, column); });
        // The holder centres the fixed-size button, as a widget set directly would be stretched
        // over the cell. The grid owns the holder and the holder the button, so removeCellWidget
        // disposes of both.
        auto* holder = new QWidget;
        auto* l = new QHBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(b, 0, Qt::AlignCenter);
        grid.setCellWidget(row, column, holder);
    };
    if (rendered.repeatbutton)
        button(panelcol::repeat, QString(), repeatglyph(m_buttonsize - 8));
    if (rendered.cancelbutton)
        button(panelcol::cancel, QStringLiteral("X"), QPixmap());
    if (rendered.confirm != ConfirmBox::None)
        button(panelcol::confirm, QString(),
               m_checkboxes[rendered.confirm == ConfirmBox::Ticked ? 1 : 0]);
}

// Turns a button's column into a telegram made from the row's stored copy. A column without a
// command, or a record for which no telegram comes back, sends nothing, and neither does a click
// while the link is not open.
void TMain::rowcommand(int g, int row, int column) {
    if (g < 0 || g > 1 || row < 0 || row >= maxGridRows || !m_zvfe.isOpen())
        return;
    transport& copy = m_rows[g][row];
    std::optional<canmsg20> telegram;
    if (column == panelcol::repeat)
        telegram = repeattelegram(copy);
    else if (column == panelcol::cancel)
        telegram = canceltelegram(copy);
    else if (column == panelcol::confirm)
        telegram = confirmtelegram(copy);
    if (telegram)
        sendrowcommand(m_zvfe.sendqueue(), *telegram);
}

void TMain::checkstationalerts() {
    const PanelOptions o = m_options.getoptions();
    const auto actions =
        m_alertcheck.check(o.alertdevices, [this](uint16_t id) -> std::optional<zvstatus> {
            zvstatus status{};
            status.id = id;
            if (m_basic.readstatus(status) != ZvResult::Done)
                return std::nullopt;
            return status;
        });
    // There is a single alert window, so the actions apply in order and the last one decides what
    // is seen.
    for (const AlertAction& action : actions) {
        if (action.kind == AlertAction::Kind::Show)
            m_alert->showalert(geometry(), action.title, action.message, action.colour);
        else
            m_alert->hide();
    }
}

// No to the first question cancels the whole action, whereas No to the second widens it to all
// transports. Before the scan exists the answers have no effect.
void TMain::massconfirm() {
    if (!m_question(QStringLiteral("Set 'man. Confirm' for all Jobs?")))
        return;
    const bool incomplete =
        m_question(QStringLiteral("Set 'man. Confirm' for incomplete Transports only?"));
    if (m_scan)
        m_scan->setconfirmmask(incomplete ? confirmMaskIncomplete : confirmMaskAll);
}

void TMain::showoptions() {
    const QString folder = m_options.getoptions().dirs.dbdir;
    TOptionsDialog dialog(m_options, this);
    dialog.exec();
    // Runs after Cancel as well, because a language chosen in the dialog is already in the store
    // by then.
    setupcolumns();
    // The data folder was handed to the link, the setup and the history copy during startup, so a
    // new one takes effect after a restart.
    if (m_options.getoptions().dirs.dbdir != folder)
        notice(QStringLiteral("Please restart This Application!"));
}

void TMain::notice(const QString& text) {
    m_lastNotice = text;
    statusBar()->showMessage(text);
    m_notices->show(text);
}

void TMain::loadlayout() {
    const PanelLayout layout =
        ::loadlayout(panelLayoutPath(m_basic.getzvdir().localdir), height(), panelGridColumns);
    // The lower part gets the height that remains, but at least 2, the minimum height of both
    // panels. A window height of 1080 and a stored 600 give 600 and 480.
    m_splitter->setSizes({layout.panelheight, std::max(2, height() - layout.panelheight)});
    for (int g = 0; g < 2; ++g)
        for (int c = 0; c < panelGridColumns; ++c)
            m_grids[g]->setColumnWidth(c, layout.widths[g][c]);
    // The rows are fitted after the splitter has been set, as their number depends on the height
    // of each grid.
    fitgridrows(0);
    fitgridrows(1);
}

void TMain::savelayout() {
    // Window placement and panel layout are stored separately. Hidden columns are saved with their
    // width of 0, and setupcolumns widens them once they become visible.
    saveplacement(*this);
    PanelLayout layout;
    layout.panelheight = m_panel4->height();
    for (int g = 0; g < 2; ++g)
        for (int c = 0; c < panelGridColumns; ++c)
            layout.widths[g].push_back(m_grids[g]->columnWidth(c));
    ::savelayout(panelLayoutPath(m_basic.getzvdir().localdir), layout);
}

void TMain::fitgridrows(int g) {
    QTableWidget& grid = *m_grids[g];
    const int rows = ::fitgridrows(grid.height(), fixedRowHeight, defaultRowHeight);
    grid.setRowCount(rows);
    // Row 0 stands for the fixed header row that the row count includes; the grid's own header
    // shows the captions, so row 0 is never filled and stays hidden.
    grid.setRowHidden(0, true);
    grid.scrollToBottom();
}

// The layout is saved first, while the widgets still have their final sizes. The module is closed
// explicitly, since its own closeEvent is what ends the polling.
void TMain::closeEvent(QCloseEvent* event) {
    savelayout();
    stopthreads();
    m_alert->close();
    m_dravikmodul->close();
    event->accept();
}

bool TMain::eventFilter(QObject* watched, QEvent* event) {
    // The first grid gets its filter before the second one is created, so events can arrive while
    // a pointer is still null.
    if (!m_grids[0] || !m_grids[1])
        return QMainWindow::eventFilter(watched, event);
    for (int g = 0; g < 2; ++g) {
        // Fits both grids whichever one changed, since moving the splitter resizes the two
        // together, and sends both bars to their ends. The event then goes on, so the grid still
        // does its own layout.
        if (watched == m_grids[g] && event->type() == QEvent::Resize) {
            fitgridrows(0);
            fitgridrows(1);
            for (QScrollBar* bar : m_scrollbars)
                bar->setValue(bar->maximum());
        }
        if (watched == m_grids[g]->viewport() || watched == m_grids[g]) {
            if (event->type() == QEvent::Enter)
                m_wheelgrid = g;
            // One wheel event moves the bar by one row, whatever the size of the turn, on the grid
            // the mouse entered last. Returning true keeps the grid from scrolling its own
            // contents as well.
            if (event->type() == QEvent::Wheel) {
                const auto* wheel = static_cast<QWheelEvent*>(event);
                QScrollBar* bar = m_scrollbars[m_wheelgrid];
                bar->setValue(bar->value() + (wheel->angleDelta().y() < 0 ? 1 : -1));
                bar->setFocus();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
