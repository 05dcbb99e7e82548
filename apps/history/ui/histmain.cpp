/*
 * Shows the transport history one page at a time, with live zone and device grids and a text pane
 * beside it. Keys, wheel, scroll bar and timers turn into requests to m_paging, which makes a
 * SearchJob; submit hands it to the search thread, and a poll timer waits until the thread is
 * suspended before showpage draws the result. The objects that need settings or data folders are
 * made at the first show, not in the constructor, so slots that can run earlier test their
 * pointers. m_jobLock stops page requests while an export or statistics job uses the history.
 */
#include "apps/history/ui/histmain.h"

#include "apps/history/monitorstart.h"
#include "apps/history/ui/crosstable.h"
#include "apps/history/ui/frozencolumns.h"
#include "apps/history/ui/gridoptionsdialog.h"
#include "apps/history/ui/histfilterdialog.h"
#include "apps/history/ui/livegrids.h"
#include "apps/history/ui/timestat.h"
#include "apps/history/ui/transportmodel.h"
#include "platform/processstart.h"
#include "platform/zvpath.h"
#include "shared/link/sendqueue.h"
#include "shared/link/settingsfiles.h"
#include "shared/link/transportaccess.h"
#include "shared/model/statusfile.h"
#include "shared/model/zvbasic.h"
#include "shared/model/zvclock.h"
#include "shared/services/formini.h"
#include "shared/services/language.h"
#include "shared/services/ui/placementkeeper.h"
#include "shared/services/zv20fkts.h"
#include "shared/ui/columnfit.h"
#include "shared/ui/gfxstatus.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

const QString settingsFile = QStringLiteral("ZV20History.ini");
const QString monitorProgram = QStringLiteral("ZV20Sonde.exe");
constexpr uint32_t newestPosition = UINT32_MAX;

// The settings may hold a marker for "no folder" instead of an empty text; both count as no data
// folder.
bool hasDataFolder(const properties& settings) {
    return !settings.dirs.dbdir.isEmpty() &&
           settings.dirs.dbdir != QStringView(settingsfiles::noFolder);
}

} // namespace

// Prepares only what needs no settings: the ini file name, the controls, the menu and the timers.
// The rest waits for firstActivation.
TMain::TMain(HistoryOptions options, QWidget* parent)
    : QMainWindow(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("Main"));
    resize(1400, 800);
    TZVBasic basic;
    basic.setdbdir(QString());
    m_localdir = basic.getzvdir().localdir;
    if (!m_localdir.isEmpty())
        TFormIni::setfilename(zvpath::join(m_localdir, settingsFile));
    // This keeper saves on request; savesettings makes that request for the whole list.
    m_placements.push_back(new PlacementKeeper(*this, PlacementKeeper::SaveOn::Request));
    buildControls();
    buildMenu();

    // The timers are only set up here. The update timer starts at the end of firstActivation, and
    // the poll timer starts with each submitted job.
    m_updateTimer.setInterval(updateInterval);
    connect(&m_updateTimer, &QTimer::timeout, this, &TMain::UpdateTimerTimer);
    m_filterTimer.setInterval(filterDelay);
    // Starting a running single-shot timer begins its delay anew, so several quick filter changes
    // lead to one search.
    m_filterTimer.setSingleShot(true);
    connect(&m_filterTimer, &QTimer::timeout, this, &TMain::FilterTimerTimer);
    m_searchPoller.setInterval(pollInterval);
    connect(&m_searchPoller, &QTimer::timeout, this, &TMain::SearchPollerTimer);

    // Installed after the controls exist, so keys pressed in any of them reach handleKey. A child
    // created later is not covered by this loop.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

// Defined here, where the types held by the unique pointers are complete.
TMain::~TMain() = default;

void TMain::buildControls() {
    auto* central = new QWidget(this);
    auto* top = new QHBoxLayout;
    BitBtn1 = new QPushButton(central);
    BitBtn1->setAutoDefault(false);
    CheckBox1 = new QCheckBox(central);
    Label1 = new QLabel(central);
    Label1->setAutoFillBackground(true);
    Label1->setMargin(3);
    CheckBox2 = new QCheckBox(central);
    CheckBox5 = new QCheckBox(central);
    CheckBox3 = new QCheckBox(central);
    CheckBox4 = new QCheckBox(central);
    Edit1 = new QLineEdit(central);
    Edit1->setReadOnly(true);
    Edit1->setFixedWidth(100);
    ProgressBar1 = new QProgressBar(central);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedWidth(160);
    SearchState = new QLabel(central);
    for (QWidget* w : {static_cast<QWidget*>(BitBtn1), static_cast<QWidget*>(CheckBox1),
                       static_cast<QWidget*>(Label1), static_cast<QWidget*>(CheckBox2),
                       static_cast<QWidget*>(CheckBox5), static_cast<QWidget*>(CheckBox3),
                       static_cast<QWidget*>(CheckBox4), static_cast<QWidget*>(Edit1),
                       static_cast<QWidget*>(ProgressBar1), static_cast<QWidget*>(SearchState)})
        top->addWidget(w);
    top->addStretch();

    AdvStringGrid1 = new QTableView(central);
    m_model = new TransportModel(this);
    // Evaluated when the model asks, so it picks up the current time, settings and setup. The
    // setup pointer is null until firstActivation has made it.
    m_model->setcontext([this] {
        return RowContext{.now = now(),
                          .trtimeerror = m_props.trtimeerror,
                          .setup = m_setup.get(),
                          .highlight = false};
    });
    AdvStringGrid1->setModel(m_model);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    AdvStringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid's columns are wider than any screen; with its scroll bar always in place, the
    // room for rows does not change when a page widens a column, so a page never ends in a
    // row cut in half.
    AdvStringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The transport grid keeps its own small font whatever the window's is; its rows, the
    // fitted column widths and the frozen copy are all measured with it.
    AdvStringGrid1->setFont(QFont(QStringLiteral("Arial"), 8));
    // Rows have one fixed height, taken from the grid's font, and fitrows divides the free height
    // by it. Set the font before this, or the row count would be based on the wrong size.
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    AdvStringGrid1->verticalHeader()->setDefaultSectionSize(AdvStringGrid1->fontMetrics().height() +
                                                            4);
    AdvStringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Widths come from the options, also the narrow ones.
    AdvStringGrid1->horizontalHeader()->setMinimumSectionSize(1);
    // No., zone, TAN and chain stay in view while the grid scrolls sideways.
    m_frozen = new FrozenColumns(*AdvStringGrid1, frozenColumnCount);
    // The frozen columns are a view of their own, so both views are connected. Model rows count
    // from 0 and the paging rows from 1, hence the added 1.
    for (QTableView* grid : {AdvStringGrid1, &m_frozen->view()}) {
        connect(grid, &QTableView::clicked, this,
                [this](const QModelIndex& index) { selectRow(index.row() + 1); });
        connect(grid, &QTableView::customContextMenuRequested, this,
                [this, grid](const QPoint& pos) {
                    const QModelIndex index = grid->indexAt(pos);
                    if (index.isValid())
                        rightClickRow(index.row() + 1);
                });
    }
    // Keeps a changed width for the settings. Changes made by applycolumns are left out, and so is
    // width 0, which stands for a hidden column.
    connect(AdvStringGrid1->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                if (!m_applyingColumns && width > 0)
                    m_columns.setwidth(column, width);
            });

    // Positions count from 1, so an empty history still has the range 1 to 1.
    ScrollBar1 = new QScrollBar(Qt::Vertical, central);
    ScrollBar1->setRange(1, 1);
    ScrollBar1->setPageStep(25);
    // Maps the scroll bar's actions to page requests. m_userScrolling keeps showpage from moving
    // the bar under the user's hand; while the slider is held down it stays set until
    // sliderReleased.
    connect(ScrollBar1, &QScrollBar::actionTriggered, this, [this](int action) {
        m_userScrolling = true;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            requestpage(PageRequest::LineUp);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            requestpage(PageRequest::LineDown);
            break;
        case QAbstractSlider::SliderPageStepSub:
            requestpage(PageRequest::PageUp);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            requestpage(PageRequest::PageDown);
            break;
        case QAbstractSlider::SliderToMinimum:
            requestpage(PageRequest::Jump, static_cast<uint32_t>(ScrollBar1->minimum()), true);
            break;
        case QAbstractSlider::SliderToMaximum:
            requestpage(PageRequest::Jump, static_cast<uint32_t>(ScrollBar1->maximum()), false);
            break;
        // Dragging also arrives here as an action, but it is handled by sliderMoved.
        default:
            break;
        }
        if (!ScrollBar1->isSliderDown())
            m_userScrolling = false;
    });
    // The first half of the range jumps with forward set and the second half without it: with a
    // maximum of 1000, position 400 goes forward and 600 does not.
    connect(ScrollBar1, &QScrollBar::sliderMoved, this, [this](int position) {
        m_userScrolling = true;
        requestpage(PageRequest::Jump, static_cast<uint32_t>(position),
                    position <= ScrollBar1->maximum() / 2);
    });
    // The maximum dates from the last page shown, and the history may have grown since. Letting go
    // at the very end therefore asks for the newest records instead of that old position.
    connect(ScrollBar1, &QScrollBar::sliderReleased, this, [this] {
        if (ScrollBar1->value() == ScrollBar1->maximum())
            refreshpage(true);
        m_userScrolling = false;
    });

    auto* left = new QWidget(central);
    auto* leftLayout = new QHBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(AdvStringGrid1);
    leftLayout->addWidget(ScrollBar1);

    Panel2 = new QWidget(central);
    auto* right = new QVBoxLayout(Panel2);
    right->setContentsMargins(0, 0, 0, 0);
    AdvStringGrid2 = livegridsui::makezonegrid(Panel2, 200);
    AdvStringGrid3 = livegridsui::makedevicegrid(Panel2, 200);
    right->addWidget(AdvStringGrid2);
    right->addWidget(AdvStringGrid3);
    connect(AdvStringGrid2, &QTableWidget::cellClicked, this,
            [this](int row, int) { AdvStringGrid2ClickCell(row + 1); });
    connect(AdvStringGrid3, &QTableWidget::cellClicked, this,
            [this](int row, int) { AdvStringGrid3ClickCell(row + 1); });
    Memo1 = new QPlainTextEdit(Panel2);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    right->addWidget(Memo1);

    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->addWidget(left);
    Splitter1->addWidget(Panel2);
    // Extra width goes to the transport grid when the window grows; the right panel keeps its
    // size.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(central);
    layout->addLayout(top);
    layout->addWidget(Splitter1, 1);
    setCentralWidget(central);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { refreshpage(true); });
    // Uses clicked, so only the user's own change asks for a refresh. Boxes 4, 1 and 5 use toggled
    // because code also sets them and the reaction is wanted then as well.
    connect(CheckBox3, &QCheckBox::clicked, this, [this] {
        m_paging.extractall = CheckBox3->isChecked();
        refreshpage(false);
    });
    connect(CheckBox4, &QCheckBox::toggled, this, &TMain::CheckBox4Click);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { ScrollBar1->setFocus(); });
    connect(CheckBox5, &QCheckBox::toggled, this, [this] { showdetails(); });
}

// The entries are created without text. Their object names are the keys by which setCaptions finds
// them, so a name must be changed in both places.
void TMain::buildMenu() {
    QMenuBar* bar = menuBar();
    QAction* close1 = bar->addAction(QString());
    close1->setObjectName(QStringLiteral("Close1"));
    connect(close1, &QAction::triggered, this, &QWidget::close);
    QMenu* stat1 = bar->addMenu(QString());
    stat1->setObjectName(QStringLiteral("Stat1"));
    QAction* time1 = stat1->addAction(QString());
    time1->setObjectName(QStringLiteral("TimeStatistics1"));
    connect(time1, &QAction::triggered, this, &TMain::TimeStatistics1Click);
    QAction* cross1 = stat1->addAction(QString());
    cross1->setObjectName(QStringLiteral("CrossTable1"));
    connect(cross1, &QAction::triggered, this, &TMain::CrossTable1Click);
    QAction* perf1 = stat1->addAction(QString());
    perf1->setObjectName(QStringLiteral("PerformanceStatistics1"));
    connect(perf1, &QAction::triggered, this, &TMain::PerformanceStatistics1Click);
    Filter1 = bar->addAction(QString());
    Filter1->setObjectName(QStringLiteral("Filter1"));
    connect(Filter1, &QAction::triggered, this, &TMain::Filter1Click);
    ColumnSettings1 = bar->addAction(QString());
    ColumnSettings1->setObjectName(QStringLiteral("ColumnSettings1"));
    connect(ColumnSettings1, &QAction::triggered, this, &TMain::ColumnSettings1Click);
    QMenu* export1 = bar->addMenu(QString());
    export1->setObjectName(QStringLiteral("Export1"));
    QAction* excel1 = export1->addAction(QString());
    excel1->setObjectName(QStringLiteral("EXCELExport1"));
    // The export object exists only after the first show, so the three export and print entries
    // test it when triggered.
    connect(excel1, &QAction::triggered, this, [this] {
        if (m_export)
            m_export->Export1Click();
    });
    QAction* csv1 = export1->addAction(QString());
    csv1->setObjectName(QStringLiteral("CSVExport1"));
    connect(csv1, &QAction::triggered, this, [this] {
        if (m_export)
            m_export->CSVExport1Click();
    });
    QAction* print1 = bar->addAction(QString());
    print1->setObjectName(QStringLiteral("Print1"));
    connect(print1, &QAction::triggered, this, [this] {
        if (m_export)
            m_export->Print1Click();
    });
}

// Needs the language and m_props to be loaded, so firstActivation calls it after both.
void TMain::setCaptions() {
    setWindowTitle(langtext(100) + QStringLiteral("   ") + TZVBasic::getversion() +
                   QStringLiteral("   ") + m_props.headline);
    const std::pair<const char*, int> items[] = {
        {"Close1", 101},      {"Filter1", 103},         {"ColumnSettings1", 126},
        {"Print1", 802},      {"EXCELExport1", 804},    {"CSVExport1", 805},
        {"CrossTable1", 220}, {"TimeStatistics1", 230}, {"PerformanceStatistics1", 950}};
    // An action that is not found is skipped, but the two menus below are used unchecked, so their
    // names must exist.
    for (const auto& [name, text] : items)
        if (QAction* a = findChild<QAction*>(QLatin1String(name)))
            a->setText(langtext(text));
    findChild<QMenu*>(QStringLiteral("Stat1"))->setTitle(langtext(104));
    findChild<QMenu*>(QStringLiteral("Export1"))->setTitle(langtext(803));
    BitBtn1->setText(langtext(177));
    Label1->setText(langtext(176));
    CheckBox2->setText(langtext(178));
    CheckBox3->setText(langtext(179));
    CheckBox4->setText(langtext(215));
    CheckBox5->setText(langtext(216));
    livegridsui::settitles(*AdvStringGrid2, *AdvStringGrid3);
}

// The options can supply another clock; the rows, the export and the filter dialog then share it.
ZvDateTime TMain::now() const { return m_options.now ? m_options.now() : zvclock::now(); }

// Without a notice hook the text is dropped.
void TMain::notice(const QString& text) {
    if (m_options.notice)
        m_options.notice(text);
}

// A window can be shown many times; the setup runs at the first show only.
void TMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        firstActivation();
    }
}

// The order follows the dependencies: settings, language and captions, then the data objects, then
// the dialogs that use them, and last the stored state of the boxes, whose signals already reach
// these objects.
void TMain::firstActivation() {
    m_settings.initdirs();
    m_props = m_settings.getproperties();
    TLanguage::instance().setlangdir(m_localdir);
    TLanguage::instance().setlanguage(m_props.language);
    setCaptions();

    // The marker for "no folder" becomes an empty path here, so the objects below do not take it
    // for a real folder. The changes go into a copy; m_props keeps the settings as read.
    const QString dbdir = hasDataFolder(m_props) ? m_props.dirs.dbdir : QString();
    zvdirectorys dirs = m_props.dirs;
    dirs.localdir = m_localdir;
    dirs.dbdir = dbdir;
    m_filter = std::make_unique<HistFilter>(dbdir);
    // The search works with the filter, so the filter is made first.
    m_search = std::make_unique<TrSearch>(*m_filter, m_options.search);
    m_search->openhistory(TransportAccess::historyPath(dirs, m_props.onlinepc));
    m_setup = std::make_unique<TSetup>(dbdir, TLanguage::instance());
    m_setup->loadsetup();
    m_eventFiles = std::make_unique<EventFiles>(dbdir);
    m_events = std::make_unique<EventReader>(*m_eventFiles);
    m_statusFiles = std::make_unique<StatusFiles>(dbdir);
    m_history = std::make_unique<TransportAccess>(dirs, m_props.onlinepc);
    m_sends = std::make_unique<SendQueue>(dbdir);
    // Made after the setup, history, send queue and status files, as it is linked to all four.
    m_gfxStatus = std::make_unique<TGfxStatus>(
        DeviceStateLinks{*m_setup, *m_history, *m_sends, *m_statusFiles, m_props.swcancel}, this);
    // Turns a device number into its text from the setup; a device the setup does not know gives
    // no text.
    m_devices = std::make_unique<livegrids::DeviceGrid>([this](uint16_t id) {
        zvdevice device{};
        return m_setup->getdevice(id, device) ? std::optional(TZV20Fkts::devstring(device))
                                              : std::nullopt;
    });

    TFormIni& ini = TFormIni::instance();
    ini.openini(TFormIni::getfilename());
    // The settings as read are kept, because savesettings starts from them and showpage asks
    // whether they existed.
    m_stored = readhistorysettings(ini.document());
    AdvStringGrid2->setFixedHeight(m_stored.zoneheight);
    AdvStringGrid3->setFixedHeight(m_stored.deviceheight);
    m_columns = m_stored.columns;
    applycolumns(true);
    // The panel gets its stored width and the grid the rest, at least 1: a window 1400 wide with a
    // panel of 400 leaves 1000.
    Splitter1->setSizes({std::max(width() - m_stored.panelwidth, 1), m_stored.panelwidth});

    m_filter->setpasswords({m_props.masterpassword, m_props.passwords[password0],
                            m_props.passwords[password1], m_props.passwords[servicePassword]});
    m_filter->loadfilter();
    THistFilter::Hooks hooks;
    hooks.selected = [this] { return getselected(); };
    hooks.filterBox = CheckBox4;
    hooks.startFilterTimer = [this] { m_filterTimer.start(); };
    hooks.askPassword = m_options.askPassword;
    hooks.now = [this] { return now(); };
    m_filterDialog = std::make_unique<THistFilter>(*m_filter, hooks, this);
    m_gridOptions = std::make_unique<THistGridOptions>(m_columns, this);
    // Needs the loaded filter and the hooks. A stored lock ticks CheckBox4 here, which already
    // runs CheckBox4Click.
    m_filterDialog->applystored();
    const QString historyPath = TransportAccess::historyPath(dirs, m_props.onlinepc);
    m_crossTable = std::make_unique<TCrossTable>(*m_filter, historyPath, this);
    m_timeStatistics = std::make_unique<TTimeStatistics>(*m_filter, historyPath, this);
    m_placements.push_back(new PlacementKeeper(*m_crossTable, PlacementKeeper::SaveOn::Request));
    m_placements.push_back(
        new PlacementKeeper(*m_timeStatistics, PlacementKeeper::SaveOn::Request));
    ExportHooks exports = m_options.exports;
    // An export holds the same lock as the statistics windows, so the two also keep each other
    // from starting page requests.
    exports.setlock = [this](bool on) { m_jobLock = on; };
    exports.context = [this] {
        return RowContext{.now = now(), .trtimeerror = m_props.trtimeerror, .setup = m_setup.get()};
    };
    // Read when the export asks, so it uses the TAN filter and the box as they are then.
    exports.params = [this] {
        return ExportParams{.tanfilter = m_paging.tanfilter, .extractall = CheckBox3->isChecked()};
    };
    m_export = std::make_unique<THistExport>(*this, *ProgressBar1, *m_filter, historyPath, exports);
    m_perfStat =
        std::make_unique<TPerformanceStat>(historyPath, dbdir, this, m_options.performance);

    CheckBox1->setChecked(m_stored.autoupdate);
    CheckBox2->setChecked(m_stored.longevent);
    // Only ever ticks the box. Clearing it when the setting is off would undo a tick forced by a
    // stored lock.
    if (m_stored.filter)
        CheckBox4->setChecked(true);
    // If the box did not change, no toggled signal came and CheckBox4Click did not run, so the
    // filter's active state is set explicitly.
    m_filter->setactive(CheckBox4->isChecked());
    // The captions just set change the height of the bar above the grid; the first page is as
    // long as the grid under that bar has room for.
    layout()->activate();
    centralWidget()->layout()->activate();
    fitrows();
    m_updateTimer.start();
}

// Applies the stored widths. The guard keeps the resize signals of this loop from being written
// back into m_columns. The frozen copy follows last, once the final widths are known.
void TMain::applycolumns(bool hideSpare) {
    m_applyingColumns = true;
    for (int column = 0; column < transportColumnCount; ++column) {
        // Spare columns get width 0 at start and are hidden; after the column dialog is accepted
        // they are shown with their own widths.
        const int width =
            hideSpare && column >= firstSpareColumn ? 0 : m_columns.appliedwidth(column);
        AdvStringGrid1->setColumnHidden(column, width == 0);
        if (width > 0)
            AdvStringGrid1->setColumnWidth(column, width);
    }
    m_applyingColumns = false;
    m_frozen->follow();
}

// Resizing changes only the number of rows; it does not request a page.
void TMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    fitrows();
}

// Counts whole rows: 500 pixels of room with rows of 18 give 27, and the remainder stays empty. A
// grid with no room still gets one row, so the paging never works with zero rows.
void TMain::fitrows() {
    const int rowHeight = AdvStringGrid1->verticalHeader()->defaultSectionSize();
    // The room under the header and above the scroll bar, from the grid's own height: the grid
    // places its header and scroll bar only later, after its size has changed.
    const int height = AdvStringGrid1->height() - 2 * AdvStringGrid1->frameWidth() -
                       AdvStringGrid1->horizontalHeader()->sizeHint().height() -
                       AdvStringGrid1->horizontalScrollBar()->sizeHint().height();
    const int rows = rowHeight > 0 ? height / rowHeight : 0;
    m_paging.setrows(rows >= 1 ? rows : 1);
    m_model->setrows(m_paging.rows());
}

// Hands over the job and starts polling; the result arrives later through SearchPollerTimer.
// Before the first show there is no search and the job is dropped.
void TMain::submit(const SearchJob& job) {
    if (!m_search)
        return;
    m_search->submit(job);
    m_searchPoller.start();
    ProgressBar1->setMaximum(100);
}

// Moving through the history ends automatic updating and the zone event view, as either would take
// the user away from the chosen place. This happens even when the lock then stops the request.
void TMain::requestpage(PageRequest kind, uint32_t position, bool forward) {
    CheckBox1->setChecked(false);
    CheckBox5->setChecked(false);
    // An export or a statistics job has the history: the grid stays as it is.
    if (m_jobLock)
        return;
    m_paging.notefirst();
    submit(m_paging.request(kind, position, forward));
}

// A forced refresh goes to the newest records and is submitted even while the thread is busy. An
// unforced one waits until the thread is suspended and is submitted only if the paging finds it
// necessary.
void TMain::refreshpage(bool forced) {
    if (!m_search || m_jobLock)
        return;
    if (forced) {
        // The thread takes a start beyond its count as the newest position, counted from the
        // file as it finds it then.
        submit(m_paging.forcedrefresh(newestPosition));
        return;
    }
    if (!m_search->suspended())
        return;
    if (const std::optional<SearchJob> job = m_paging.unforcedrefresh(m_search->needsrefresh()))
        submit(*job);
}

// While the thread works, only the state text and the progress bar change. Once it is suspended
// the timer stops, and the page is drawn once; the next submit starts the timer again.
void TMain::SearchPollerTimer() {
    if (!m_search)
        return;
    SearchState->setText(m_search->indexing() ? langtext(282) : QString());
    if (!m_search->suspended()) {
        ProgressBar1->setValue(m_search->progress());
        return;
    }
    m_searchPoller.stop();
    ProgressBar1->setValue(100);
    showpage();
}

// The paging takes the page first, because the filled rows, the selected row and the scroll
// position below all come from it.
void TMain::showpage() {
    m_page = m_search->page();
    m_paging.showpage(m_page);
    for (int row = 1; row <= m_paging.rows(); ++row)
        AdvStringGrid1->setRowHidden(row - 1, !m_paging.filled(row));
    m_model->setpage(m_page, m_paging.selected());
    // The built-in layout grows to the texts of the page; widths from the settings stay as the
    // user left them.
    if (!m_stored.exists)
        widencolumns(*AdvStringGrid1);
    m_frozen->follow();
    if (!m_userScrolling) {
        // Signals are blocked because these values come from the page. The maximum is at least 1,
        // so an empty history keeps a valid range.
        const QSignalBlocker blocker(ScrollBar1);
        ScrollBar1->setMaximum(std::max<int>(static_cast<int>(m_page.count), 1));
        ScrollBar1->setValue(static_cast<int>(m_paging.position(m_paging.selected())));
    }
    showdetails();
    Edit1->setText(QString::number(m_page.count));
}

// Fills the text pane with the events of the zone when CheckBox5 is ticked, otherwise with the
// details of the selected transport. When no details come back, the old text stays.
void TMain::showdetails() {
    if (CheckBox5->isChecked()) {
        showzoneevents(m_eventZone, true);
        return;
    }
    const int row = m_paging.selected();
    if (row < 1 || row > m_paging.rows() || !m_events)
        return;
    const std::optional<QStringList> lines =
        transportdetails(*m_events, m_eventTexts, m_model->record(row), CheckBox2->isChecked());
    if (!lines)
        return;
    // The text is replaced only when lines have changed, since setPlainText would put the scroll
    // position and cursor back to the start.
    if (mergelines(m_memo, *lines) > 0)
        Memo1->setPlainText(m_memo.join(u'\n'));
}

// Waits for a page while events keep running, so timers and slots can run inside this call. When
// the thread is suspended, the result is drawn at once without waiting for the next poll. It
// returns false if the time runs out, and true at once if no job is running.
bool TMain::waitForPage(int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QApplication::processEvents();
        if (m_search && m_search->suspended()) {
            SearchPollerTimer();
            return true;
        }
        QThread::msleep(5);
    }
    return false;
}

// The regular tick: closes the window when the main program is gone, refreshes the page, colours
// the update label and redraws the live grids. Green means automatic updating is on, yellow that
// it is off.
void TMain::UpdateTimerTimer() {
    if (m_mainProgram.gone()) {
        close();
        return;
    }
    QPalette palette = Label1->palette();
    if (CheckBox1->isChecked()) {
        refreshpage(true);
        palette.setColor(QPalette::Window, QColor(0, 128, 0));
    } else {
        palette.setColor(QPalette::Window, QColor(255, 255, 0));
        // With automatic updating off, the start still gets two forced refreshes: the tick with
        // m_ticks at 0 leaves the flag set, and the one with m_ticks at 1 refreshes again and
        // clears it.
        if (m_firstUpdate) {
            refreshpage(true);
            if (m_ticks > 0)
                m_firstUpdate = false;
        }
        refreshpage(false);
    }
    Label1->setPalette(palette);
    // Overdue rows turn red as time passes, even when their records stay the same.
    m_model->refreshoverdue();
    updatelivegrids();
    ++m_ticks;
    ScrollBar1->setFocus();
}

// Runs once a filter change has settled. A known first row position is searched again with the new
// filter; position 0, which CheckBox4Click sets, leads to the newest records instead.
void TMain::FilterTimerTimer() {
    m_filterTimer.stop();
    if (m_paging.firstrowposition() != 0)
        requestpage(PageRequest::Jump, m_paging.firstrowposition(), false);
    else
        refreshpage(true);
}

// The zones are updated before the devices, because the device grid is built from both the status
// files and the zones.
void TMain::updatelivegrids() {
    if (!m_statusFiles)
        return;
    showdevicestate(m_deviceRow, false);
    m_zones.updatezonegrid(*m_statusFiles);
    livegridsui::drawzones(*AdvStringGrid2, m_zones);
    m_devices->updatedevicegrid(*m_statusFiles, m_zones);
    livegridsui::drawdevices(*AdvStringGrid3, *m_devices);
}

// A click stores the row and opens the device window; the regular call passes clicked as false and
// works with the stored row. Device number 0 means there is no device in that row.
void TMain::showdevicestate(int row, bool clicked) {
    if (clicked)
        m_deviceRow = row;
    if (!m_gfxStatus || !m_devices)
        return;
    const uint16_t id = m_devices->deviceat(m_deviceRow);
    zvdevice device{};
    if (id == 0 || !m_setup->getdevice(id, device))
        return;
    // A refresh follows the chosen device only while its window is open.
    if (!clicked && !m_gfxStatus->isVisible())
        return;
    // The device number holds two bytes: 0x0C05 is passed on as 12 and 5.
    m_gfxStatus->opendevice(device.cc, static_cast<uint8_t>(id >> 8),
                            static_cast<uint8_t>(id & 0xFF), clicked);
}

// The zone is stored before the box is ticked, because ticking it draws the events of the stored
// zone. If the box is already ticked, no signal follows, and the first call has done the drawing.
void TMain::AdvStringGrid2ClickCell(int row) {
    if (row < 1 || row > 254)
        return;
    showzoneevents(static_cast<uint8_t>(row), false);
    CheckBox5->setChecked(true);
}

void TMain::AdvStringGrid3ClickCell(int row) {
    if (row > 0)
        showdevicestate(row, true);
}

// Until a zone has been chosen, the first one shown in the zone grid is used. Calls from
// showdetails keep the stored zone and ignore the argument; a click replaces it and draws only if
// the event view is on.
void TMain::showzoneevents(uint8_t zone, bool fromDetails) {
    if (!m_eventZoneKnown) {
        m_eventZoneKnown = true;
        m_eventZone = m_zones.firstshown();
    }
    if (!fromDetails) {
        m_eventZone = zone;
        if (!CheckBox5->isChecked())
            return;
    }
    if (!m_events)
        return;
    const QStringList lines = zoneevents(*m_events, m_eventTexts, m_eventZone);
    // The kept lines are cleared together with the pane; otherwise the next merge would compare
    // with text that is no longer shown.
    if (lines.isEmpty()) {
        m_memo.clear();
        Memo1->clear();
        return;
    }
    if (mergelines(m_memo, lines) > 0)
        Memo1->setPlainText(m_memo.join(u'\n'));
}

// Loads the saved filter again, so changes must be saved before the box is ticked, as the filter
// dialog does. Position 0 makes the delayed search start at the newest records.
void TMain::CheckBox4Click() {
    if (!m_filter)
        return;
    m_paging.setfirstrowposition(0);
    m_filter->loadfilter();
    m_filter->setactive(CheckBox4->isChecked());
    m_filter->setchanged(true);
    m_filterTimer.start();
}

// Jumps to the position of the first row, so the same page is fetched again with the new row
// selected.
void TMain::selectRow(int row) {
    m_paging.select(row);
    requestpage(PageRequest::Jump, m_paging.position(1), true);
}

// Works as a switch on the TAN of the row: the first right click on TAN 5012 filters by it, and a
// second on the same TAN turns the filter off. Storing 0 then lets a third click turn it on again.
void TMain::rightClickRow(int row) {
    if (!m_filter)
        return;
    m_paging.select(row);
    uint32_t tan = m_model->record(m_paging.selected()).tan;
    if (tan == m_lastRightTan) {
        tan = 0;
        m_filter->settanfilter(false, 0);
    } else {
        m_filter->settanfilter(true, tan);
    }
    // The paging keeps its own copy, which the export also reads, so it must change together with
    // the filter.
    m_paging.tanfilter = tan;
    m_lastRightTan = tan;
    requestpage(PageRequest::KeepRow, m_paging.position(m_paging.selected()));
}

// Supplies the presets of the filter dialog and the arguments for the monitor program.
transport TMain::getselected() const { return m_model->record(m_paging.selected()); }

// Starts the monitor for the selected transport, through the option hook if there is one. On
// failure the notice shows the program with its arguments.
void TMain::startcanmonitor() {
    const QStringList arguments = monitorarguments(getselected());
    const QString folder = m_props.dirs.progdir;
    const bool started = m_options.startMonitor ? m_options.startMonitor(folder, arguments)
                                                : startProgram(folder, monitorProgram, arguments);
    if (!started)
        notice(QStringLiteral("Could not start '") +
               QStringList(QStringList{monitorProgram} + arguments).join(u' ') +
               QStringLiteral("'!"));
}

void TMain::Filter1Click() {
    if (!m_filterDialog)
        return;
    if (m_options.showModal)
        m_options.showModal(*m_filterDialog);
    else
        m_filterDialog->exec();
    // The filter dialog runs modally, so its result is known here. Marking the search lets the
    // next unforced refresh see that the page is out of date.
    if (m_filter->changed())
        m_search->setneedsrefresh();
}

void TMain::ColumnSettings1Click() {
    if (!m_gridOptions)
        return;
    // The hook returns no usable result, so after it the dialog itself is asked; exec returns the
    // result directly.
    const int result = m_options.showModal
                           ? (m_options.showModal(*m_gridOptions), m_gridOptions->result())
                           : m_gridOptions->exec();
    if (result == QDialog::Accepted)
        applycolumns(false);
}

void TMain::TimeStatistics1Click() { showstatistics(m_timeStatistics.get()); }

void TMain::CrossTable1Click() { showstatistics(m_crossTable.get()); }

void TMain::PerformanceStatistics1Click() {
    if (!m_jobLock)
        showstatistics(m_perfStat.get());
}

// Holds the lock for as long as the modal window is open. Timers go on running in its event loop,
// and the lock is what keeps them from requesting pages meanwhile.
void TMain::showstatistics(QDialog* window) {
    if (!window || m_jobLock)
        return;
    m_jobLock = true;
    if (m_options.showModal)
        m_options.showModal(*window);
    else
        window->exec();
    m_jobLock = false;
}

// Returns true when the key is used up, so the focused control does not see it as well.
bool TMain::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    switch (key) {
    case Qt::Key_Up:
        requestpage(PageRequest::LineUp);
        return true;
    case Qt::Key_Down:
        requestpage(PageRequest::LineDown);
        return true;
    case Qt::Key_PageUp:
        requestpage(PageRequest::PageUp);
        return true;
    case Qt::Key_PageDown:
        requestpage(PageRequest::PageDown);
        return true;
    case Qt::Key_F5:
        startcanmonitor();
        return true;
    case Qt::Key_End:
        // End goes to the newest records once; with Shift it turns on automatic updating, and the
        // next tick does the refresh.
        if (modifiers & Qt::ShiftModifier)
            CheckBox1->setChecked(true);
        else
            refreshpage(true);
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return false;
    }
}

bool TMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys of a modal dialog belong to the dialog.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && handleKey(key->key(), key->modifiers()))
            return true;
    } else if (event->type() == QEvent::Wheel &&
               (watched == AdvStringGrid1->viewport() || watched == m_frozen->view().viewport())) {
        // The wheel would scroll the view within the loaded page, so it is turned into a request
        // for one line instead. Only the direction counts, not the size of the turn.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        requestpage(wheel->angleDelta().y() <= 0 ? PageRequest::LineDown : PageRequest::LineUp);
        return true;
    } else if (event->type() == QEvent::MouseButtonPress && watched == Label1) {
        // A label has no click signal, so the press is caught here and works like a click on
        // CheckBox1.
        CheckBox1->toggle();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Starts from the settings as read and replaces the values changed in this window, so others, such
// as the heights of the two live grids, are written back as they were. The ini file is saved last,
// after the values are in its document.
void TMain::savesettings() {
    for (PlacementKeeper* placement : m_placements)
        placement->save();
    TFormIni& ini = TFormIni::instance();
    ini.openini(TFormIni::getfilename());
    HistorySettings s = m_stored;
    s.columns = m_columns;
    s.panelwidth = std::max(Panel2->width(), 1);
    s.autoupdate = CheckBox1->isChecked();
    s.longevent = CheckBox2->isChecked();
    s.filter = CheckBox4->isChecked();
    writehistorysettings(ini.document(), s);
    if (m_filter)
        m_filter->savefilter();
    ini.saveini();
}

// The timer stops first, so no tick works on a closing window. A window that was never shown has
// loaded no settings, and saving then would overwrite the stored ones with defaults.
void TMain::closeEvent(QCloseEvent* event) {
    m_updateTimer.stop();
    if (m_activated)
        savesettings();
    event->accept();
    Q_EMIT closed();
}
