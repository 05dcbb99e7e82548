/*
 * Takes telegrams one at a time and turns them into lines on the ports. sendnext keeps the current
 * telegram until send has settled it; send finds the route, builds the line and gives it to
 * offerLine, which writes it or parks it in the port's backlog. Each line a port takes leaves an
 * entry in m_open, and onLineSent matches outcomes to those entries in order. One echo wait serves
 * all ports, so while it lasts no new telegram goes out to any zone.
 */
#include "apps/gateway/sendpath.h"

#include "apps/gateway/lineformat.h"
#include "shared/model/deviceid.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(sendPathCategory, "zelva.gateway.send")

constexpr uint8_t resendZoneOptions = 0; // zv13zone value of zones that echo every telegram
constexpr uint8_t kind9MinLength = 3;

} // namespace

SendPath::SendPath(SendPathHooks hooks) : m_hooks(std::move(hooks)) {}

// All three conditions must hold. Such a telegram goes to no port: sendnext stamps it with the
// local time and writes it to the log.
bool SendPath::isPcMessage(const canmsg20& m) {
    return m.kind == canKindPcMessage && (m.flags & canFlagExtended) != 0 && m.zone == 0;
}

// Lines that wait already go first, then a due resend, and only then new telegrams.
void SendPath::sendnext() {
    drainAll();
    resendIfDue();
    // Zones that take telegrams back to back get them all in one tick; a loop, not nested calls.
    for (;;) {
        // A telegram that had to wait or was held is still in m_current; reading another over it
        // would lose it.
        if (!m_pending) {
            if (m_hooks.readNext(m_current) != SendRead::Delivered)
                return;
            m_pending = true;
        }
        if (isPcMessage(m_current)) {
            m_pending = false;
            m_current.time = m_hooks.localNow();
            m_current.position = 0;
            m_hooks.writeLog(m_current);
            return;
        }
        const Outcome outcome = send(m_current);
        // After an echo zone's telegram the loop goes on: the next one is read, send answers
        // Waiting, and it stays pending for a later call.
        switch (outcome.step) {
        case SendStep::Sent:
            m_pending = false;
            ++m_sent;
            if (outcome.lineOptions & zv13ShortLineForm)
                return;
            continue;
        // Dropped rather than retried, so that it cannot block the telegrams behind it; send has
        // counted the failure.
        case SendStep::NoPort:
        case SendStep::NotWritten:
            m_pending = false;
            ++m_sent;
            return;
        default:
            return;
        }
    }
}

SendPath::Outcome SendPath::send(canmsg20& record) {
    const std::optional<SendRoute> route = m_hooks.route(record.zone);
    if (!route) {
        countFailed("zone without port");
        return {SendStep::NoPort};
    }
    // Tested after the route, so a telegram for a zone without a port is dropped even during an
    // echo wait.
    if (m_echo.waiting())
        return {SendStep::Waiting};
    // The limit applies to new telegrams only; a resend joins the backlog regardless.
    if (route->port >= 0 && route->port < maxGatewayPorts &&
        m_backlog[static_cast<size_t>(route->port)].size() >= maxBacklogLines)
        return {SendStep::Held};

    // The changes go into a copy, so the caller's record stays as it was read. An extended
    // telegram of another kind keeps its own zone.
    canmsg20 sent = record;
    if ((sent.flags & canFlagExtended) == 0) {
        sent.zone = route->portZone;
    } else if (sent.kind == canKindBlockDataToAll) {
        sent.zone = route->portZone;
        sent.command = canCommandBlockData;
        sent.receiver = broadcastAddress;
        // The line form reads back only from three data bytes on.
        for (int k = sent.length; k < kind9MinLength; ++k)
            sent.data[k] = 0;
        if (sent.length < kind9MinLength)
            sent.length = kind9MinLength;
    }
    const uint8_t options = m_hooks.lineOptions(sent.zone);
    const QByteArray line = buildline(sent, options);
    if (line.isEmpty()) {
        countFailed("no line form carries the telegram");
        return {SendStep::NotWritten, options};
    }
    // Only the exact value counts: a zone with any option bit set awaits no echo.
    const bool echoAwaited = options == resendZoneOptions;
    if (!offerLine(route->port, {line, echoAwaited})) {
        countFailed("port not open");
        return {SendStep::NotWritten, options};
    }
    // Started only once the line is accepted. The time runs from here even if the line still sits
    // in the backlog.
    if (echoAwaited)
        m_echo.start(expectedEcho(line, route->portZone), line, route->port, m_hooks.steadyNow());
    return {SendStep::Sent, options};
}

// A matching echo frees the path, so the next telegram goes out at once and not at the next tick.
SendStep SendPath::echocheck(const canmsg20& received) {
    if (!m_echo.acknowledge(received))
        return SendStep::NotEcho;
    sendnext();
    return SendStep::Echo;
}

void SendPath::resendIfDue() {
    switch (m_echo.due(m_hooks.steadyNow())) {
    case EchoWait::Due::Nothing:
        return;
    case EchoWait::Due::Resend:
        // A resend the port does not take counts like one that got no echo.
        offerLine(m_echo.port(), {m_echo.line(), true});
        return;
    case EchoWait::Due::GiveUp:
        countFailed("no echo after the resends");
        m_hooks.giveUp(m_echo.port());
        return;
    }
}

// True means written or parked; false means the port is closed or out of range, and the line is
// kept nowhere.
bool SendPath::offerLine(int port, const Line& line) {
    if (port < 0 || port >= maxGatewayPorts)
        return false;
    std::deque<Line>& backlog = m_backlog[static_cast<size_t>(port)];
    // Behind the lines that wait already, so that the port's lines keep their order.
    if (!backlog.empty()) {
        backlog.push_back(line);
        return true;
    }
    switch (m_hooks.writeLine(port, line.text)) {
    case LineTake::Taken:
        // Records what onLineSent needs later, in the order in which the port took the lines.
        m_open[static_cast<size_t>(port)].push_back(line.echoAwaited);
        return true;
    case LineTake::Full:
        backlog.push_back(line);
        return true;
    case LineTake::Closed:
        return false;
    }
    return false;
}

void SendPath::drain(int port) {
    std::deque<Line>& backlog = m_backlog[static_cast<size_t>(port)];
    while (!backlog.empty()) {
        switch (m_hooks.writeLine(port, backlog.front().text)) {
        case LineTake::Taken:
            m_open[static_cast<size_t>(port)].push_back(backlog.front().echoAwaited);
            backlog.pop_front();
            continue;
        // The rest stays in order until the next finished line or the next sendnext.
        case LineTake::Full:
            return;
        case LineTake::Closed:
            // Closed without a word to the send path: what waited for it fails now.
            dropLines(port);
            return;
        }
    }
}

void SendPath::drainAll() {
    for (int port = 0; port < maxGatewayPorts; ++port)
        drain(port);
}

size_t SendPath::backlog(int port) const {
    if (port < 0 || port >= maxGatewayPorts)
        return 0;
    return m_backlog[static_cast<size_t>(port)].size();
}

// Expects one call for each line the port took, in the same order, since the outcome carries no
// line of its own.
void SendPath::onLineSent(int port, bool written) {
    if (port < 0 || port >= maxGatewayPorts)
        return;
    std::deque<bool>& open = m_open[static_cast<size_t>(port)];
    // An outcome of a line dropped at a close has been counted then.
    if (open.empty())
        return;
    const bool echoAwaited = open.front();
    open.pop_front();
    // A written line ends a run of failures only when countEvery has passed since the last one, so
    // failures mixed with successes remain one run.
    if (!written)
        lineFailed(echoAwaited);
    else if (m_failures.failing() && m_hooks.steadyNow() - m_lastFailure >= FailureRun::countEvery)
        endFailures();
    // A finished line may have made room in the port.
    drain(port);
}

void SendPath::onPortClosed(int port) {
    if (port < 0 || port >= maxGatewayPorts)
        return;
    dropLines(port);
}

// Both queues are emptied before anything is counted, so a late outcome finds no entry and is not
// counted again.
void SendPath::dropLines(int port) {
    std::deque<bool> open;
    open.swap(m_open[static_cast<size_t>(port)]);
    std::deque<Line> backlog;
    backlog.swap(m_backlog[static_cast<size_t>(port)]);
    for (const bool echoAwaited : open)
        lineFailed(echoAwaited);
    for (const Line& line : backlog)
        lineFailed(line.echoAwaited);
}

void SendPath::lineFailed(bool echoAwaited) {
    // The echo wait accounts for its own line: it resends when due and counts the give-up.
    if (echoAwaited)
        return;
    countFailed("port did not write the line");
}

// Each failure raises the total, but a message appears only when fail asks for one.
void SendPath::countFailed(const char* why) {
    ++m_failed;
    const auto now = m_hooks.steadyNow();
    m_lastFailure = now;
    if (!m_failures.fail(now))
        return;
    // Equal numbers mean that nothing of this run has been logged yet. With 40 failures and 39
    // unlogged, the other wording reports 39 more.
    if (m_failures.unlogged() == m_failures.failures())
        qCWarning(sendPathCategory).noquote()
            << QStringLiteral("telegram not sent (%1), %2 failed in all")
                   .arg(QLatin1StringView(why))
                   .arg(m_failed);
    else
        qCWarning(sendPathCategory).noquote()
            << QStringLiteral("%1 more telegrams not sent, the last: %2; %3 failed in all")
                   .arg(m_failures.unlogged())
                   .arg(QLatin1StringView(why))
                   .arg(m_failed);
}

// The number of failures and the duration are read after succeed, so they must outlast the end of
// the run.
void SendPath::endFailures() {
    const auto now = m_hooks.steadyNow();
    if (!m_failures.succeed(now))
        return;
    qCWarning(sendPathCategory).noquote()
        << QStringLiteral("telegrams go out again; %1 not sent in %2 s")
               .arg(m_failures.failures())
               .arg(std::chrono::duration_cast<std::chrono::seconds>(m_failures.lasted(now))
                        .count());
}
