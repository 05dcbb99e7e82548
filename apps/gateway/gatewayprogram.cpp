/*
 * Builds the gateway's parts, joins them through callbacks and drives them from timers. start()
 * makes the checks and loads the settings; a second later startupTick() creates the ports, the log
 * and the paths, and only then starts the repeating timers whose handlers use them. Text from the
 * ports reaches m_receive through readPorts(), while m_send takes telegrams from the send files
 * and queues lines on the ports. Once end() has set m_ended, startupTick(), readPorts() and a
 * repeated end() return at once.
 */
#include "apps/gateway/gatewayprogram.h"

#include "apps/gateway/gatewaystart.h"
#include "apps/gateway/portslog.h"
#include "apps/gateway/probetelegram.h"
#include "platform/zvpath.h"
#include "shared/link/presencenames.h"
#include "shared/link/settingsfiles.h"
#include "shared/link/zvsettings.h"
#include "shared/model/zvclock.h"
#include "shared/services/formini.h"
#include "shared/services/language.h"

// The timers are only set up here, not started. m_tans is built from m_replies, so m_replies must
// stay declared before it; the lambda reaches m_link when a reply is sent.
GatewayProgram::GatewayProgram(TickClock clock, QObject* parent)
    : QObject(parent), m_clock(std::move(clock)),
      m_replies([this](canmsg20 telegram) { return m_link.sendcan(telegram, true); }),
      m_tans(m_replies) {
    m_startupTimer.setSingleShot(true);
    m_startupTimer.setInterval(startupDelay);
    m_sendTimer.setInterval(sendInterval);
    m_watchdogTimer.setInterval(watchdogPoll);
    m_controlTimer.setInterval(ControlTick::interval);
    m_plantClockTimer.setInterval(GatewayClock::tickInterval);
    connect(&m_startupTimer, &QTimer::timeout, this, &GatewayProgram::startupTick);
    connect(&m_sendTimer, &QTimer::timeout, this, [this] { m_send->sendnext(); });
    connect(&m_watchdogTimer, &QTimer::timeout, this, [this] { m_watchdog->poll(); });
    connect(&m_controlTimer, &QTimer::timeout, this, &GatewayProgram::controlTick);
    connect(&m_plantClockTimer, &QTimer::timeout, this,
            [this] { m_plantClock->tick(m_clock(), zvclock::now()); });
}

GatewayProgram::~GatewayProgram() {
    // The ports go before the relay they post to and before the log their text is written to.
    m_ports.reset();
}

bool GatewayProgram::start() {
    const std::optional<zvdirectorys> dirs = gatewaystart::localdirectories(m_startError);
    if (!dirs)
        return false;
    m_dirs = *dirs;
    m_startError = gatewaystart::checksettingsfile(m_dirs.localdir);
    if (!m_startError.isEmpty())
        return false;
    // Two gateways would both write the message log and both serve the lines.
    if (!m_presence.hold(m_dirs.localdir, presence::title(presence::gateway))) {
        m_startError = QStringLiteral("Bivex is running already; this one ends.");
        return false;
    }

    m_controlFile = std::make_unique<ControlFile>(m_dirs.localdir);
    // An old close request would end the gateway at its first control tick. It is cleared only
    // once the presence is held, so a second gateway that is turned away cannot wipe a request
    // meant for the running one.
    m_controlFile->resetclose();
    m_mainProgram = std::make_unique<MainProgramWatch>(m_dirs.localdir);
    m_controlTick = std::make_unique<ControlTick>(*m_controlFile, *m_mainProgram, m_clock);

    TSettings settings;
    settings.initdirs();
    m_settings = settings.getproperties();
    // The presence is already held here, so this failure has to give it up; the earlier ones
    // return without holding it.
    if (m_settings.dirs.dbdir == QStringView(settingsfiles::noFolder)) {
        m_presence.release();
        m_startError =
            QStringLiteral("ZV2X.ini names no reachable data folder; Bivex cannot log and ends.");
        return false;
    }
    // The windows keep their placements beside the control switches, in the language set here.
    TFormIni::setfilename(zvpath::join(m_dirs.localdir, QStringLiteral("ZV20Bivex.ini")));
    TLanguage& language = TLanguage::instance();
    language.setlangdir(m_dirs.localdir);
    language.setlanguage(m_settings.language);
    m_table =
        PortTable(m_settings.com, [&settings](ComPort n) { return settings.serialportpath(n); });
    m_startupTimer.start();
    return true;
}

// The order matters: the link is initialised before wireBlocks() reads its transports, the log
// exists before the receive path takes a reference to it, and the ports exist before the send path
// hooks into them. The timers start last, as their handlers use m_send, m_watchdog and
// m_plantClock without a null check.
void GatewayProgram::startupTick() {
    if (m_ended)
        return;
    m_ports = std::make_unique<CommPorts>(m_table, &m_relay);
    for (int k = 0; k < m_table.count(); ++k) {
        GatewayPortView& view = m_views[static_cast<size_t>(k)];
        view.label = m_table.portLabel(portAt(k));
        view.zone = m_table.portZone(portAt(k));
    }

    m_link.init(m_settings.dirs.dbdir, LinkMode::Viewer);
    m_log = std::make_unique<CanLogWriter>(m_settings.dirs.dbdir, m_clock);
    // Records are lost while the folder cannot be written: the front window comes up to say so.
    m_log->setOnWritableChanged([this](bool writable) {
        Q_EMIT dataFolderWritableChanged(writable);
        if (!writable)
            showFront(true);
    });
    m_sendFiles = std::make_unique<SendFileReader>(m_settings.dirs.dbdir);
    m_sendFiles->clearsendfiles();

    wireBlocks();
    wireReceivePath();
    wireSendPath();
    connectPorts();
    // WatchdogHost is a private base, so the conversion must be made inside this class;
    // make_unique could not do it.
    WatchdogHost& host = *this;
    m_watchdog = std::make_unique<PortWatchdog>(m_table, *m_ports, host, m_clock);
    m_watchdog->start();

    Q_EMIT portsReady();
    m_sendTimer.start();
    m_watchdogTimer.start();
    m_controlTimer.start();
    m_plantClockTimer.start();
}

void GatewayProgram::wireBlocks() {
    const RepZoneLookup repzone = [this](uint8_t zone) { return m_table.getrepzone(zone); };
    // The clock's start time is taken here, so the first hourly setting is due 10 s after this
    // point, not after launch.
    m_plantClock = std::make_unique<GatewayClock>(m_replies, m_clock());
    m_blocks = std::make_unique<TBlockTrans>(m_replies, m_tans, *m_plantClock);
    m_tans.loadtans(m_settings, m_link.transports(), repzone);
    m_blocks->loadsettings(m_settings, repzone);
}

void GatewayProgram::wireReceivePath() {
    m_receive = std::make_unique<ReceivePath>(*m_log, [] { return zvclock::now(); });
    for (int k = 0; k < m_table.count(); ++k)
        m_receive->setPortZone(k, m_table.portZone(portAt(k)));
    m_receive->setBlockHandler([this](canmsg20& record, uint8_t portZone) {
        return m_blocks->checkmessage(record, portZone);
    });
    // m_send is created later, in wireSendPath(); the lambda looks it up only when a record
    // arrives.
    m_receive->setEchoCheck([this](const canmsg20& record) { m_send->echocheck(record); });
    m_receive->setErrorShown([this](int) { showportstate(); });
}

void GatewayProgram::wireSendPath() {
    SendPathHooks hooks;
    hooks.readNext = [this](canmsg20& record) { return m_sendFiles->readsendcan(record); };
    hooks.route = [this](uint8_t zone) -> std::optional<SendRoute> {
        const std::optional<PortIndex> port = m_table.portOfZone(zone);
        if (!port)
            return std::nullopt;
        return SendRoute{portNumber(*port), m_table.portZone(*port)};
    };
    hooks.lineOptions = [this](uint8_t zone) { return m_settings.zv13zone[zone]; };
    // The port's own queue, which returns at once: a line held by flow control holds only its
    // port, and its outcome comes through the port's lineSent.
    hooks.writeLine = [this](int port, const QByteArray& line) {
        if (port < 0 || port >= m_table.count())
            return LineTake::Closed;
        return m_ports->queueLine(portAt(port), line);
    };
    hooks.writeLog = [this](canmsg20& record) { m_log->writecanlog(record); };
    hooks.giveUp = [this](int port) {
        m_ports->closeport(portAt(port));
        m_watchdog->echogiveup(portAt(port));
    };
    hooks.steadyNow = m_clock;
    hooks.localNow = [] { return zvclock::now(); };
    m_send = std::make_unique<SendPath>(std::move(hooks));
    m_ports->setOnClosed([this](PortIndex port) { m_send->onPortClosed(portNumber(port)); });
}

void GatewayProgram::connectPorts() {
    for (int k = 0; k < m_table.count(); ++k) {
        TZComm& comm = m_ports->comm(portAt(k));
        connect(&comm, &TZComm::dataAvailable, this, [this](TZComm*) { readPorts(); });
        connect(&comm, &TZComm::lineSent, this,
                [this, k](TZComm*, LineId, bool written) { m_send->onLineSent(k, written); });
        connect(&comm, &TZComm::errorOccurred, this,
                [this, k](TZComm*, int, const QByteArray& text) {
                    m_receive->com1ErrorOccurred(k, QString::fromLatin1(text));
                });
    }
}

// Does not depend on which port gave notice, so controlTick() can call it too and pick up text
// whose notice was missed. A closed port, or an index beyond the table, yields empty text.
void GatewayProgram::readPorts() {
    if (m_ended)
        return;
    m_receive->com1DataAvailable([this](int port) -> QByteArray {
        if (port >= m_table.count() || !m_ports->isportopen(portAt(port)))
            return {};
        return m_ports->comm(portAt(port)).GetText();
    });
    noteDataForWatchdog();
}

void GatewayProgram::noteDataForWatchdog() {
    for (int k = 0; k < m_table.count(); ++k)
        if (m_receive->takeDataReceived(k))
            m_watchdog->notedata(portAt(k));
}

void GatewayProgram::controlTick() {
    const ControlAction action = m_controlTick->tick();
    if (action.showFront)
        showFront(true);
    if (action.end) {
        end();
        return;
    }
    readPorts();
    for (int k = 0; k < m_table.count(); ++k) {
        // Taken after readPorts(), so text just fetched counts in this tick. msgrate() zeroes the
        // counter it is given, here a local copy. Twelve lines in 500 ms show as 24 per second;
        // the first tick has no elapsed time and shows 0.
        uint32_t count = m_receive->takeMessageCount(k);
        m_views[static_cast<size_t>(k)].rate = msgrate(count, action.sinceLast);
    }
    Q_EMIT portStateChanged();
}

void GatewayProgram::end() {
    if (m_ended)
        return;
    // Set before aboutToEnd() is emitted, so a slot that calls end() again returns at once instead
    // of running the shutdown twice.
    m_ended = true;
    Q_EMIT aboutToEnd();
    // end() may come before startupTick(): stopping an idle timer does nothing, and m_ports and
    // m_log are still null then.
    m_startupTimer.stop();
    m_sendTimer.stop();
    m_watchdogTimer.stop();
    m_controlTimer.stop();
    m_plantClockTimer.stop();
    if (m_ports)
        for (int k = 0; k < m_table.count(); ++k)
            m_ports->closeport(portAt(k));
    if (m_log)
        m_log->closecanlog();
    m_link.closeall();
    // Given up only after the log and the link are closed, so a new gateway cannot start while
    // this one still uses them.
    m_presence.release();
    Q_EMIT finished(0);
}

// Label, zone, rate and status are the values last stored, while open is asked afresh. Before
// startupTick() there are no ports and a line counts as closed; an index outside the table gives
// an empty view.
GatewayPortView GatewayProgram::portView(int port) const {
    if (port < 0 || port >= m_table.count())
        return {};
    GatewayPortView view = m_views[static_cast<size_t>(port)];
    view.open = m_ports && m_ports->isportopen(portAt(port));
    return view;
}

void GatewayProgram::sendprobe(uint8_t zone) {
    canmsg20 probe = probetelegram(zone);
    if (m_link.sendcan(probe, true) != ZvResult::Done)
        qCWarning(lcGatewayPorts) << "The probe for zone" << zone << "could not be queued.";
}

void GatewayProgram::showalert(bool show) {
    if (show)
        qCWarning(lcGatewayPorts) << "No Data on COM-Port!";
    m_alertShown = show;
    Q_EMIT alertRequested(show);
}

void GatewayProgram::showFront(bool show) {
    // Stored before the signal, so a slot that calls setFrontVisible() has the last word.
    m_frontVisible = show;
    Q_EMIT frontRequested(show);
}

// On an open line an error outranks an outstanding probe, and a probe outranks Alive. A closed
// line without a probe keeps the status it showed last, and its error count is left alone.
void GatewayProgram::showportstate() {
    for (int k = 0; k < m_table.count(); ++k) {
        GatewayPortView& view = m_views[static_cast<size_t>(k)];
        const PortWatch& watch = m_watchdog->state(portAt(k));
        if (!m_ports->isportopen(portAt(k))) {
            if (watch.probe)
                view.status = GatewayPortView::Status::ProbeClosed;
            continue;
        }
        view.status =
            watch.probe ? GatewayPortView::Status::ProbeOpen : GatewayPortView::Status::Alive;
        uint8_t& shown = m_errorShown[static_cast<size_t>(k)];
        if (!m_receive->errorMarked(k)) {
            shown = 0;
            continue;
        }
        view.status = GatewayPortView::Status::Error;
        view.errorText = m_receive->errorText(k);
        if (++shown > errorShownFor) {
            m_receive->clearErrorMark(k);
            shown = 0;
        }
    }
    Q_EMIT portStateChanged();
}
