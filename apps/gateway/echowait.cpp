/*
 * Matches a received telegram against the one sent and times its repeats. start() stores the
 * expected echo and its line, acknowledge() ends the wait on a full match, and due() drives the
 * resends and the give-up.
 */
#include "apps/gateway/echowait.h"

#include "apps/gateway/lineformat.h"

#include <algorithm>

uint8_t checkack(const canmsg20& expected, const canmsg20& received) {
    uint8_t differences = 0;
    if (expected.zone != received.zone)
        differences |= 0x01;
    if (expected.sender != received.sender)
        differences |= 0x02;
    if (expected.receiver != received.receiver)
        differences |= 0x04;
    if (expected.command != received.command)
        differences |= 0x08;
    if (expected.length != received.length)
        differences |= 0x10;
    if (expected.flags != received.flags)
        differences |= 0x20;
    // The received length bounds the comparison, capped at canMaxDataLength so that a larger
    // length field cannot carry it further.
    const int n = std::min<int>(received.length, canMaxDataLength);
    if (!std::equal(expected.data, expected.data + n, received.data))
        differences |= 0x40;
    return differences;
}

canmsg20 expectedEcho(const QByteArray& line, uint8_t portZone) {
    return decodeReceivedLine(line, false, portZone, 0);
}

void EchoWait::start(const canmsg20& echo, const QByteArray& line, int port,
                     std::chrono::steady_clock::time_point now) {
    m_waiting = true;
    m_echo = echo;
    m_line = line;
    m_port = port;
    m_resends = 0;
    m_lastSent = now;
}

bool EchoWait::acknowledge(const canmsg20& received) {
    if (!m_waiting || checkack(m_echo, received) != 0)
        return false;
    m_waiting = false;
    return true;
}

// Exactly 864 ms is not yet due. With prompt polling, resends follow just after 864, 1728 and 2592
// ms, and GiveUp after 3456 ms.
EchoWait::Due EchoWait::due(std::chrono::steady_clock::time_point now) {
    if (!m_waiting || now - m_lastSent <= resendAfter)
        return Due::Nothing;
    m_lastSent = now;
    if (m_resends >= maxResends) {
        m_waiting = false;
        return Due::GiveUp;
    }
    ++m_resends;
    return Due::Resend;
}
