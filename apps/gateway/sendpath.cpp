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

bool SendPath::isPcMessage(const canmsg20& m) {
    return m.kind == canKindPcMessage && (m.flags & canFlagExtended) != 0 && m.zone == 0;
}

void SendPath::sendnext() {
    resendIfDue();
    // Zones that take telegrams back to back get them all in one tick; a loop, not nested calls.
    for (;;) {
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
        switch (outcome.step) {
        case SendStep::Sent:
            m_pending = false;
            ++m_sent;
            if (outcome.lineOptions & zv13ShortLineForm)
                return;
            continue;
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
    if (m_echo.waiting())
        return {SendStep::Waiting};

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
    const bool echoAwaited = options == resendZoneOptions;
    if (!queueLine(route->port, line, echoAwaited)) {
        countFailed("port refused the line");
        return {SendStep::NotWritten, options};
    }
    if (echoAwaited)
        m_echo.start(expectedEcho(line, route->portZone), line, route->port, m_hooks.steadyNow());
    return {SendStep::Sent, options};
}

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
        // A resend the port refuses counts like one that got no echo.
        queueLine(m_echo.port(), m_echo.line(), true);
        return;
    case EchoWait::Due::GiveUp:
        countFailed("no echo after the resends");
        m_hooks.giveUp(m_echo.port());
        return;
    }
}

bool SendPath::queueLine(int port, const QByteArray& line, bool echoAwaited) {
    if (port < 0 || port >= maxGatewayPorts || !m_hooks.writeLine(port, line))
        return false;
    m_open[static_cast<size_t>(port)].push_back(echoAwaited);
    return true;
}

void SendPath::onLineSent(int port, bool written) {
    if (port < 0 || port >= maxGatewayPorts)
        return;
    std::deque<bool>& open = m_open[static_cast<size_t>(port)];
    // An outcome of a line dropped at a close has been counted then.
    if (open.empty())
        return;
    const bool echoAwaited = open.front();
    open.pop_front();
    if (!written)
        lineFailed(echoAwaited);
}

void SendPath::onPortClosed(int port) {
    if (port < 0 || port >= maxGatewayPorts)
        return;
    std::deque<bool> open;
    open.swap(m_open[static_cast<size_t>(port)]);
    for (const bool echoAwaited : open)
        lineFailed(echoAwaited);
}

void SendPath::lineFailed(bool echoAwaited) {
    // The echo wait accounts for its own line: it resends when due and counts the give-up.
    if (echoAwaited)
        return;
    countFailed("port did not write the line");
}

void SendPath::countFailed(const char* why) {
    ++m_failed;
    qCWarning(sendPathCategory).noquote()
        << QStringLiteral("telegram not sent (%1), %2 failed in all")
               .arg(QLatin1StringView(why))
               .arg(m_failed);
}
