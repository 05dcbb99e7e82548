/*
 * Builds the monitor's main window and turns buttons, keys, wheel and pickers into calls on the
 * page navigation. The engine answers through the handlers set in the constructor, and pageShown
 * brings a new page into the model and grid. Start-up runs in stages: the constructor wires
 * everything, the first activation reads settings and opens the link, and a delayed tick handles
 * the command line. The check boxes are the way into online mode and the zone filter: code sets
 * the box, and its signal passes the change on.
 */
#include "apps/monitor/ui/sondemain.h"

#include "apps/monitor/monitorinput.h"
#include "apps/monitor/monitorlog.h"
#include "apps/monitor/pagecolumns.h"
#include "apps/monitor/ui/designwidth.h"
#include "apps/monitor/ui/msgeditor.h"
#include "apps/monitor/ui/pagemodel.h"
#include "apps/monitor/ui/sendmsgwindow.h"
#include "platform/zvpath.h"
#include "shared/link/settingsfiles.h"
#include "shared/model/zvbasic.h"
#include "shared/model/zvclock.h"
#include "shared/services/formini.h"
#include "shared/services/language.h"
#include "shared/services/ui/notices.h"
#include "shared/services/ui/placementkeeper.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTableView>
#include <QTimeEdit>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

const QString caption = QStringLiteral("Zelva Soft-Sonde  Internal Debugging Tool");
const QString placementFile = QStringLiteral("ZV20Sonde.ini");
// One list row per zone of the filter, with the row number equal to the zone number; item(zone)
// and row(item) rely on that.
constexpr int zoneItems = ZoneFilter::zoneCount;

// Both an empty folder and the noFolder marker count as not chosen. The window then opens no link,
// the engine gets no reader, and sending is refused.
bool hasDataFolder(const properties& settings) {
    return !settings.dirs.dbdir.isEmpty() &&
           settings.dirs.dbdir != QStringView(settingsfiles::noFolder);
}

} // namespace

// The command line is parsed from m_options, not from the parameter, which has been moved from by
// then. The members must stay declared in this order, since the engine takes the table and the
// clock, and the navigation takes the engine.
TMain::TMain(SondeOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)),
      m_command(parseCommandLine(m_options.arguments)), m_engine(nullptr, m_table, m_options.clock),
      m_navigation(m_engine) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(caption);
    resize(1400, 760);

    // The local data directory holds the placement file, the stored telegrams and the table.
    TZVBasic basic;
    basic.setdbdir(QString());
    m_localdir = basic.getzvdir().localdir;
    if (!m_localdir.isEmpty())
        TFormIni::setfilename(zvpath::join(m_localdir, placementFile));
    m_tableFile = std::make_unique<MsgTableFile>(m_localdir);

    m_notices = new Notices(lcMonitor, this);
    m_showNotice = m_notices->handler();
    m_placement = new PlacementKeeper(*this, PlacementKeeper::SaveOn::Request);

    buildControls();
    // The window sees every key before its controls.
    installEventFilter(this);
    // The search is recursive, so it reaches the grid's viewport, whose resize eventFilter acts
    // on. Widgets created later, such as the two forms below, get no filter from this loop.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // Held by the unique_ptr although this window is also its parent: members are destroyed before
    // the QWidget base, so the editor is deleted once and has left the child list by then.
    m_msgEd = std::make_unique<TMsgEd>(m_table, *m_tableFile, this);
    // The link is looked up at every send because it does not exist until the first activation,
    // and never does without a data folder.
    m_sendMsg = std::make_unique<TSendMsg>(m_table, [this](canmsg20& telegram) {
        if (!m_link || !m_link->isOpen())
            return ZvResult::Refused;
        // A refusal for want of a send file (5) keeps the telegram queued for the next flush of
        // any caller, so it may still leave later; a length refusal (also 5) queues nothing.
        return m_link->sendcan(telegram, true);
    });
    m_sendMsg->setNoticeShower([this](const QString& text) { notice(text); });
    m_sendMsgPlacement = new PlacementKeeper(*m_sendMsg, PlacementKeeper::SaveOn::Request);

    m_engine.setNoticeHandler([this](const QString& text) { notice(text); });
    // The blocker keeps the toggled signal from running its handler, so only the box changes: the
    // filter is not written again and the focus stays where it is.
    m_engine.setAllCheckedHandler([this] {
        const QSignalBlocker blocker(m_all);
        m_all->setChecked(true);
    });
    m_engine.setPageHandler([this] { pageShown(); });
    // Setting the box runs setOnline, which calls the navigation again. The circle ends there, as
    // a check box emits toggled only when its state really changes.
    m_navigation.setOnlineHandler([this](bool on) { m_online->setChecked(on); });

    // The timers only get their intervals here. The window's activation starts the other two, and
    // setOnline starts and stops this one.
    m_onlineTimer.setInterval(onlineInterval);
    connect(&m_onlineTimer, &QTimer::timeout, this, &TMain::onlineTick);
    m_activationTimer.setInterval(activationDelay);
    connect(&m_activationTimer, &QTimer::timeout, this, &TMain::activationTick);
    m_halfSecondTimer.setInterval(halfSecondInterval);
    connect(&m_halfSecondTimer, &QTimer::timeout, this, &TMain::halfSecondTick);
}

// Defined here, where TMsgEd and TSendMsg are complete types; the header only declares them, and
// their unique_ptr members could not be destroyed there.
TMain::~TMain() = default;

void TMain::setNoticeShower(std::function<void(const QString&)> show) {
    m_showNotice = std::move(show);
}

// Reads the shower at each call, so one set later also serves the handlers installed in the
// constructor. An empty function drops the message.
void TMain::notice(const QString& text) {
    if (m_showNotice)
        m_showNotice(text);
}

void TMain::buildControls() {
    // The text doubles as the object name by which button() finds the control, so no two buttons
    // may share a text.
    const auto makeButton = [this](const QString& text) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(text);
        button->setAutoDefault(false);
        return button;
    };

    auto* top = new QHBoxLayout;
    QPushButton* editorButton = makeButton(QStringLiteral("Message Editor"));
    connect(editorButton, &QPushButton::clicked, this, &TMain::openEditor);
    QPushButton* senderButton = makeButton(QStringLiteral("Send Message"));
    connect(senderButton, &QPushButton::clicked, this, &TMain::openSender);
    top->addWidget(editorButton);
    top->addWidget(senderButton);

    auto* delayLabel = new QLabel(QStringLiteral("refresh-\ndelay (ms)"), this);
    m_delay = new QSlider(Qt::Horizontal, this);
    m_delay->setRange(0, PageEngine::maxRefreshDelay);
    m_delay->setValue(PageEngine::defaultRefreshDelay);
    m_delay->setFixedWidth(120);
    m_delay->setToolTip(QString::number(m_delay->value()));
    // Connected after the default value is set, so the engine is not called for it and the tooltip
    // had to be filled by hand above.
    connect(m_delay, &QSlider::valueChanged, this, [this](int value) {
        m_engine.setRefreshDelay(value);
        m_delay->setToolTip(QString::number(value));
        focusWheel();
    });
    top->addWidget(delayLabel);
    top->addWidget(m_delay);

    m_edit = new QLineEdit(this);
    m_edit->setFixedWidth(90);
    top->addWidget(m_edit);
    m_date = new QDateEdit(this);
    m_date->setCalendarPopup(true);
    // The picker reads dates as the grid writes them.
    m_date->setDisplayFormat(logDateFormat(QLocale()));
    m_time = new QTimeEdit(this);
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss.zzz"));
    top->addWidget(m_date);
    top->addWidget(m_time);
    QPushButton* gotoButton = makeButton(QStringLiteral("goto"));
    connect(gotoButton, &QPushButton::clicked, this, &TMain::gotoPicked);
    QPushButton* nowButton = makeButton(QStringLiteral("NOW"));
    connect(nowButton, &QPushButton::clicked, this, [this] { m_navigation.now(); });
    top->addWidget(gotoButton);
    top->addWidget(nowButton);
    m_online = new QCheckBox(QStringLiteral("Online"), this);
    m_online->setToolTip(QStringLiteral("shift+End"));
    connect(m_online, &QCheckBox::toggled, this, &TMain::setOnline);
    top->addWidget(m_online);
    top->addStretch();

    m_grid = new QTableView(this);
    m_model = new PageModel(m_engine, this);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The header is as high as a row, which lets SetupGrid count it as one.
    m_grid->horizontalHeader()->setFixedHeight(m_grid->verticalHeader()->defaultSectionSize());
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    for (int column = 0; column < pageColumnCount; ++column)
        m_grid->setColumnWidth(
            column,
            designWidth(m_grid->fontMetrics(), pageColumns()[static_cast<size_t>(column)].width));
    // A right click turns the hints on for the row under the mouse, counted from 1: the top row
    // gives 1, and a click below the last row gives 0, since indexAt then yields row -1. An
    // ordinary click on a cell turns them off again.
    connect(m_grid, &QTableView::customContextMenuRequested, this, [this](const QPoint& pos) {
        m_hints = true;
        m_engine.setHintRow(m_grid->indexAt(pos).row() + 1);
        showFromFirstRow();
    });
    connect(m_grid, &QTableView::clicked, this, [this] {
        m_hints = false;
        m_grid->setToolTip(QString());
        focusWheel();
    });

    auto* navigation = new QVBoxLayout;
    // Buttons stack in the order of the calls, so the sequence below is the layout from top to
    // bottom, with the wheel slider between "-" and "+".
    const auto addNav = [&](const QString& text, std::function<void()> action) {
        QPushButton* button = makeButton(text);
        button->setFixedWidth(48);
        connect(button, &QPushButton::clicked, this, std::move(action));
        navigation->addWidget(button);
    };
    // The returned action holds its own copy of the step, because it runs long after buildControls
    // has returned.
    const auto timeStep = [this](TimeStep step) {
        return [this, step] {
            m_navigation.step(step);
            showSeekSteps();
        };
    };
    addNav(QStringLiteral("-1h"), timeStep(TimeStep::MinusHour));
    addNav(QStringLiteral("-10m"), timeStep(TimeStep::MinusTenMinutes));
    addNav(QStringLiteral("-1m"), timeStep(TimeStep::MinusMinute));
    addNav(QStringLiteral("PG -"), [this] { m_navigation.pageUp(); });
    addNav(QStringLiteral("-"), [this] { m_navigation.rowUp(); });
    m_wheel = new QSlider(Qt::Vertical, this);
    m_wheel->setRange(WheelCatcher::minimum, WheelCatcher::maximum);
    m_wheel->setValue(WheelCatcher::rest);
    m_wheel->setTickPosition(QSlider::NoTicks);
    // Up is toward the older telegrams, for the thumb and for the wheel.
    m_wheel->setInvertedAppearance(true);
    m_wheel->setInvertedControls(true);
    m_wheel->setMinimumHeight(120);
    connect(m_wheel, &QSlider::valueChanged, this, &TMain::wheelMoved);
    navigation->addWidget(m_wheel, 1, Qt::AlignHCenter);
    m_wheelLabel = new QLabel(QStringLiteral("Wheel Off"), this);
    navigation->addWidget(m_wheelLabel);
    addNav(QStringLiteral("+"), [this] { m_navigation.rowDown(); });
    addNav(QStringLiteral("PG+"), [this] { m_navigation.pageDown(); });
    addNav(QStringLiteral("+1m"), timeStep(TimeStep::PlusMinute));
    addNav(QStringLiteral("+10m"), timeStep(TimeStep::PlusTenMinutes));
    addNav(QStringLiteral("+1h"), timeStep(TimeStep::PlusHour));

    auto* zones = new QVBoxLayout;
    zones->addWidget(new QLabel(QStringLiteral("Zonen:"), this));
    m_all = new QCheckBox(QStringLiteral("All "), this);
    connect(m_all, &QCheckBox::toggled, this, [this](bool on) {
        m_engine.zones().setAll(on);
        focusWheel();
    });
    zones->addWidget(m_all);
    m_zones = new QListWidget(this);
    m_zones->setFixedWidth(84);
    for (int zone = 0; zone < zoneItems; ++zone) {
        auto* item = new QListWidgetItem(QString::number(zone), m_zones);
        // Rows can be checked but not selected. The boxes are set up before itemChanged is
        // connected, so they do not write to the filter, which starts with every zone unchecked as
        // well.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    connect(m_zones, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        zoneItemChanged(m_zones->row(item), item->checkState() == Qt::Checked);
    });
    zones->addWidget(m_zones, 1);

    auto* middle = new QHBoxLayout;
    middle->addWidget(m_grid, 1);
    middle->addLayout(navigation);
    middle->addLayout(zones);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
}

// The text must be one given to makeButton, as the result is dereferenced directly.
QPushButton& TMain::button(const QString& text) const {
    return *findChild<QPushButton*>(text, Qt::FindDirectChildrenOnly);
}

void TMain::zoneItemChanged(int zone, bool checked) { m_engine.zones().setChecked(zone, checked); }

void TMain::focusWheel() { m_wheel->setFocus(); }

void TMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // This event also comes when the window loses activation, which is of no interest here.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    if (!m_firstActivationDone) {
        // Set before the call, so that an activation change arriving during firstActivation does
        // not start it a second time.
        m_firstActivationDone = true;
        firstActivation();
    }
    // Every later activation starts this timer too, so the focus returns to the wheel each time
    // the window comes to the front.
    if (!m_activationTimer.isActive())
        m_activationTimer.start();
    if (!m_halfSecondTimer.isActive())
        m_halfSecondTimer.start();
    // Set last: until the first page has been shown, a resize only adjusts the row count and does
    // not redisplay.
    m_activated = true;
}

void TMain::firstActivation() {
    m_settings.initdirs();
    m_settingsCopy = m_settings.getproperties();

    TLanguage& language = TLanguage::instance();
    language.setlangdir(m_localdir);
    language.setlanguage(m_settingsCopy.language);

    if (hasDataFolder(m_settingsCopy)) {
        m_link = std::make_unique<TZVFE>();
        m_link->init(m_settingsCopy.dirs.dbdir, LinkMode::Viewer);
        m_engine.setReader(&m_link->log());
    }
    // The row count must be known before the first page is requested below.
    SetupGrid();
    m_msgEd->LoadTable();

    // Checking an item passes through itemChanged into the filter. Zone 0 is left out, so its box
    // stays unchecked whatever com[0] holds.
    for (int zone = 1; zone < zoneItems; ++zone)
        if (m_settingsCopy.com[static_cast<size_t>(zone)] != noComPort)
            m_zones->item(zone)->setCheckState(Qt::Checked);
    if (!m_settingsCopy.onlinepc)
        m_all->setChecked(true);
    setPickers(zvclock::now());

    // The first page shows the oldest telegrams of every zone.
    const bool all = m_all->isChecked();
    m_all->setChecked(true);
    m_engine.ShowPage(m_engine.firstRowAnchor(), true);
    // Switching "All" back changes only the filter. The page just shown keeps the telegrams of
    // every zone until the next one is built.
    m_all->setChecked(all);

    setWindowTitle(windowTitle() + QStringLiteral("    ") + TZVBasic::getversion());
}

void TMain::activationTick() {
    // The timer repeats by itself; stopping it here makes it fire once per activation.
    m_activationTimer.stop();
    focusWheel();
    if (m_commandLineHandled)
        return;
    m_commandLineHandled = true;
    handleCommandLine();
}

void TMain::handleCommandLine() {
    m_edit->setText(m_command.firstArgument);
    if (m_command.online && m_settingsCopy.onlinepc)
        m_online->setChecked(true);
    // Checked after the online switch, so a command line with an error can still go online, but it
    // never jumps.
    if (!m_command.error.isEmpty()) {
        notice(m_command.error);
        return;
    }
    if (!m_command.jump)
        return;
    setPickers(m_command.time);
    // An absent zone equals no row number, so every row is then unchecked.
    for (int zone = 0; zone < zoneItems; ++zone)
        m_zones->item(zone)->setCheckState(m_command.zone == zone ? Qt::Checked : Qt::Unchecked);
    // A zone the list does not hold shows every zone.
    if (!m_command.zone)
        m_all->setChecked(true);
    gotoPicked();
}

void TMain::halfSecondTick() {
    m_wheelLabel->setText(m_wheel->hasFocus() ? QStringLiteral("Wheel On")
                                              : QStringLiteral("Wheel Off"));
    // The engine gets every tick; the main program is asked about only when tick returns true.
    if (m_ticks.tick(m_engine) && m_mainProgram.gone())
        close();
}

void TMain::onlineTick() { m_navigation.now(); }

void TMain::setOnline(bool on) {
    m_navigation.setOnline(on);
    if (on)
        m_onlineTimer.start();
    else
        m_onlineTimer.stop();
    focusWheel();
}

void TMain::SetupGrid() {
    // The header row counts as one of the grid's rows, as the rows below it do; a horizontal
    // scroll bar takes its room from them.
    const int rowHeight = m_grid->verticalHeader()->defaultSectionSize();
    const int height = m_grid->horizontalHeader()->height() + m_grid->viewport()->height();
    // With rows of 20 pixels, a header of 20 and a viewport of 590, 610 / 20 gives 30 rows, header
    // included; the remaining 10 pixels are dropped.
    m_engine.setRowCount(rowHeight > 0 ? height / rowHeight : 0);
    m_model->refresh();
}

void TMain::showFromFirstRow() { m_navigation.redisplay(); }

void TMain::pageShown() {
    m_model->refresh();
    if (m_hints)
        m_grid->setToolTip(m_engine.hintText());
    // While the sender is open, a new page must not move the focus.
    if (!m_sendMsg->isVisible())
        focusWheel();
}

// The slider works like a spring: each pass moves one row and sets the next position, and at rest
// step() gives nothing, which ends the chain.
void TMain::wheelMoved(int position) {
    const std::optional<WheelCatcher::Step> step = WheelCatcher::step(position);
    if (!step)
        return;
    if (step->up)
        m_navigation.rowUp();
    else
        m_navigation.rowDown();
    // Comes round again through this handler until the bar rests.
    m_wheel->setValue(step->nextPosition);
}

bool TMain::datePickerFocused() const {
    const QWidget* focus = QApplication::focusWidget();
    // The focus may sit on a picker's inner line edit, so descendants count as well.
    return focus && (focus == m_date || focus == m_time || m_date->isAncestorOf(focus) ||
                     m_time->isAncestorOf(focus));
}

// False means the key has no action here and goes on to the focused control.
bool TMain::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    const std::optional<MonitorKeyAction> action =
        monitorKeyAction(key, modifiers, datePickerFocused());
    if (!action)
        return false;
    switch (*action) {
    case MonitorKeyAction::Close:
        close();
        break;
    case MonitorKeyAction::PageUp:
        m_navigation.pageUp();
        break;
    case MonitorKeyAction::RowUp:
        m_navigation.rowUp();
        break;
    case MonitorKeyAction::PageDown:
        m_navigation.pageDown();
        break;
    case MonitorKeyAction::RowDown:
        m_navigation.rowDown();
        break;
    case MonitorKeyAction::Now:
        m_navigation.now();
        break;
    case MonitorKeyAction::NowOnline:
        m_navigation.now();
        m_online->setChecked(true);
        break;
    }
    return true;
}

bool TMain::eventFilter(QObject* watched, QEvent* event) {
    // The Message Editor is a window of its own with its own keys, though this window owns it.
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (!widget || widget->window() != this)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (handleKey(key->key(), key->modifiers()))
            return true;
        break;
    }
    case QEvent::Resize:
        // The viewport is watched rather than the window, since a scroll bar appearing also
        // changes the room for rows.
        if (watched == m_grid->viewport()) {
            SetupGrid();
            if (m_activated)
                showFromFirstRow();
        }
        break;
    case QEvent::MouseButtonPress:
        if (watched == this)
            focusWheel();
        break;
    case QEvent::Wheel:
        // While the catcher has the focus it takes the wheel wherever the mouse points.
        if (watched != m_wheel && m_wheel->hasFocus()) {
            // The forwarded event passes this filter again, now with the wheel as its target; the
            // test above lets it through and so prevents an endless loop.
            QCoreApplication::sendEvent(m_wheel, event);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

ZvDateTime TMain::pickedTime() const {
    const QDateTime shown(m_date->date(), m_time->time());
    // Once the user changes either picker the comparison fails and the shown value counts.
    // Untouched, a time 0.4 ms beyond what is displayed comes back in full.
    if (m_picked && m_picked->shown == shown)
        return m_picked->time;
    return fromQDateTime(shown);
}

void TMain::setPickers(ZvDateTime time) {
    const QDateTime when = toQDateTime(time);
    m_date->setDate(when.date());
    m_time->setTime(when.time());
    // Read back from the widgets, because pickedTime compares with what they really hold, not with
    // what they were given.
    m_picked = Picked{QDateTime(m_date->date(), m_time->time()), time};
}

void TMain::gotoPicked() {
    m_navigation.gotoTime(pickedTime());
    showSeekSteps();
}

void TMain::showSeekSteps() {
    // A search that ended on its lower bound shows how many steps it took.
    if (const auto steps = m_engine.lastSeekSteps())
        m_edit->setText(QString::number(*steps));
}

void TMain::openEditor() {
    // Blocks until the editor closes. The page is then redisplayed, as the engine works on the
    // same table.
    m_msgEd->exec();
    showFromFirstRow();
}

void TMain::openSender() {
    m_sendMsg->show();
    m_sendMsg->raise();
    m_sendMsg->activateWindow();
}

void TMain::closeEvent(QCloseEvent* event) {
    // Both are saved even when the first fails.
    m_placement->save();
    m_sendMsgPlacement->save();
    // The sender writes its telegrams when it closes; it must not lose them with the program.
    if (m_sendMsg->isVisible())
        m_sendMsg->close();
    // The editor can be open here because halfSecondTick also runs inside its exec loop; reject
    // ends that loop.
    if (m_msgEd->isVisible())
        m_msgEd->reject();
    QWidget::closeEvent(event);
    // Emitted last, when placements and telegrams have been dealt with, since the program ends on
    // it.
    Q_EMIT closed();
}
