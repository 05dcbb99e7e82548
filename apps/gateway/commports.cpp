/*
 * Owns one TZComm per line of the port table, configures them all up front and opens, closes and
 * feeds them by port index. Components exist only below m_count; openport() and isportopen() check
 * that before touching one, and closeport() and queueLine() get the check through isportopen().
 */
#include "apps/gateway/commports.h"

#include "apps/gateway/linesplitter.h"
#include "apps/gateway/portslog.h"
#include "shared/serial/commcodes.h"

CommPorts::CommPorts(const PortTable& table, CommNoticeRelay* relay) : m_count(table.count()) {
    for (int k = 0; k < m_count; ++k) {
        m_comms[k] = std::make_unique<TZComm>(relay);
        m_comms[k]->properties() = table.lineProperties(portAt(k));
        m_comms[k]->setSendWait(TZComm::untilWritten);
        // The receive path works on whole lines: the end of one is what it waits for.
        m_comms[k]->setHandOn(TCommThread::HandOn{LineSplitter::cr});
    }
}

bool CommPorts::openport(PortIndex port) {
    const int k = portNumber(port);
    if (k >= m_count)
        return false;
    TZComm& line = *m_comms[k];
    // A line without a port name is left closed without a warning, unlike one that fails to open.
    if (line.properties().Port.isEmpty())
        return false;
    if (line.OpenConnection() == comm::Succeeded)
        return true;
    qCWarning(lcGatewayPorts).noquote()
        << QStringLiteral("Line %1 (%2) could not be opened; the watchdog tries again.")
               .arg(k)
               .arg(QString::fromLocal8Bit(line.properties().Port));
    return false;
}

bool CommPorts::isportopen(PortIndex port) const {
    const int k = portNumber(port);
    return k < m_count && m_comms[k]->Connected() != 0;
}

void CommPorts::closeport(PortIndex port) {
    if (!isportopen(port))
        return;
    m_comms[portNumber(port)]->CloseConnection();
    if (m_onClosed)
        m_onClosed(port);
}

LineTake CommPorts::queueLine(PortIndex port, const QByteArray& line) {
    // An empty or overlong line is also reported as Closed, because waiting for room would never
    // make it sendable; Full is thus kept for lines that may fit later.
    if (!isportopen(port) || line.isEmpty() || line.size() > TZComm::maxQueuedLineBytes)
        return LineTake::Closed;
    TZComm& comm = *m_comms[portNumber(port)];
    if (comm.queueLine(line))
        return LineTake::Taken;
    // An open port refuses a line it could carry only while its queue has no room.
    return LineTake::Full;
}
