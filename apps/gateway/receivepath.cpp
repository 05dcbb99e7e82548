/*
 * Turns the raw text of the serial ports into log records. Text handed in directly and text
 * fetched by the polling loop both go through the port's own splitter, so an unfinished line waits
 * there without mixing with other ports. Zone, flags, counters and error text are kept per port,
 * while the command filter is shared by them all. A port number outside the table is ignored or
 * answered with zero, false or an empty text.
 */
#include "apps/gateway/receivepath.h"

#include "apps/gateway/lineformat.h"

#include <QLocale>

#include <utility>

ReceivePath::ReceivePath(CanLogWriter& log, WallClock clock)
    : m_log(log), m_clock(std::move(clock)) {
    // Every command is offered until the block transfer has said it does not handle it.
    m_commandFilter.fill(true);
}

void ReceivePath::setPortZone(int port, uint8_t zone) {
    if (valid(port))
        m_ports[static_cast<size_t>(port)].zone = zone;
}

uint8_t ReceivePath::portZone(int port) const {
    return valid(port) ? m_ports[static_cast<size_t>(port)].zone : 0;
}

void ReceivePath::splitlines(QByteArrayView text, int port) {
    // Empty text must not set dataReceived, or a read that found nothing would look like life on
    // the line.
    if (text.isEmpty() || !valid(port))
        return;
    Port& p = m_ports[static_cast<size_t>(port)];
    p.dataReceived = true;
    const ZvDateTime arrival = m_clock();
    p.splitter.feed(text, [&](QByteArrayView line, bool lineError) {
        handleLine(line, lineError, port, arrival);
    });
}

// The port is used as an index unchecked; splitlines has tested it.
void ReceivePath::handleLine(QByteArrayView line, bool lineError, int port, ZvDateTime arrival) {
    Port& p = m_ports[static_cast<size_t>(port)];
    canmsg20 record = decodeReceivedLine(line, lineError, p.zone, arrival);
    // A reference, so the handler's answer is stored. After one false the handler is skipped for
    // that command on every port; without a handler the entry stays true.
    bool& offered = m_commandFilter[record.command];
    if (offered && m_blockHandler)
        offered = m_blockHandler(record, p.zone);
    // Set after the block handler, which may alter the record, so the port written here is the one
    // that gets logged.
    record.position = makeCanPosition(0, static_cast<uint8_t>(port));
    // A record the log refuses is counted and reported by the writer; the send path still sees
    // it, since the echo on the line is what acknowledges a telegram.
    m_log.writecanlog(record);
    if (m_echoCheck)
        m_echoCheck(record);
    // Counts the line whether or not the log took the record.
    ++p.messages;
}

void ReceivePath::com1DataAvailable(const PortReader& read) {
    for (int pass = 0; pass < maxReadPasses; ++pass) {
        bool unfinished = false;
        for (int port = 0; port < portCount; ++port) {
            if (m_ports[static_cast<size_t>(port)].zone == 0)
                continue;
            const QByteArray text = read(port);
            // An empty read does not ask for another pass, even if the splitter still holds part
            // of a line. Half a line in pass 1 causes pass 2; if that reads nothing, the loop ends
            // and the half waits for the next call.
            if (text.isEmpty())
                continue;
            splitlines(text, port);
            unfinished = unfinished || m_ports[static_cast<size_t>(port)].splitter.hasPending();
        }
        if (!unfinished)
            return;
    }
}

void ReceivePath::com1ErrorOccurred(int port, const QString& errorstr) {
    if (!valid(port))
        return;
    Port& p = m_ports[static_cast<size_t>(port)];
    p.splitter.markLineError();
    p.errorText = errorstr + QStringLiteral("  -  ") +
                  QLocale::system().toString(toQDateTime(m_clock()), QLocale::ShortFormat);
    if (m_errorShown)
        m_errorShown(port);
}

bool ReceivePath::takeDataReceived(int port) {
    return valid(port) && std::exchange(m_ports[static_cast<size_t>(port)].dataReceived, false);
}

uint32_t ReceivePath::takeMessageCount(int port) {
    return valid(port) ? std::exchange(m_ports[static_cast<size_t>(port)].messages, 0u) : 0u;
}

QString ReceivePath::errorText(int port) const {
    return valid(port) ? m_ports[static_cast<size_t>(port)].errorText : QString();
}

bool ReceivePath::errorMarked(int port) const {
    return valid(port) && m_ports[static_cast<size_t>(port)].splitter.errorMarked();
}

void ReceivePath::clearErrorMark(int port) {
    if (valid(port))
        m_ports[static_cast<size_t>(port)].splitter.clearErrorMark();
}

uint64_t ReceivePath::overflows(int port) const {
    return valid(port) ? m_ports[static_cast<size_t>(port)].splitter.overflows() : 0;
}
