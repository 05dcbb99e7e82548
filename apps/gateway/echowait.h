#pragma once

#include "apps/gateway/tickclock.h"
#include "shared/model/canmsg20.h"

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <functional>

// Differences between the echo expected for a sent telegram and a received record: 0x01 zone,
// 0x02 sender, 0x04 receiver, 0x08 command, 0x10 length, 0x20 flags, 0x40 one of the received
// record's data bytes. 0 means the record is the echo. Position, kind, trailer and time are not
// compared.
uint8_t checkack(const canmsg20& expected, const canmsg20& received);

// The record the receive path makes of a sent line when the line comes back on the port whose
// zone is portZone. The echo is compared with this rather than with the record the line was
// built from, since some line forms do not read back as that record: a kind-10 line comes back
// in the general layout with its zone pair as the first data byte, a kind-8 line with one data
// byte comes back marked damaged. Every telegram that can be sent can thus be acknowledged.
canmsg20 expectedEcho(const QByteArray& line, uint8_t portZone);

// The one echo the gateway waits for at a time: the line last sent to a zone that answers every
// telegram with its echo. Without the echo the line is sent again after resendAfter, at most
// maxResends times, and then given up.
class EchoWait {
  public:
    static constexpr std::chrono::microseconds resendAfter{864'000};
    static constexpr int maxResends = 3;

    enum class Due {
        Nothing,
        Resend, // send line() to port() again
        GiveUp, // the wait has ended without an echo
    };

    void start(const canmsg20& echo, const QByteArray& line, int port,
               std::chrono::steady_clock::time_point now);
    bool waiting() const { return m_waiting; }
    // True, and the wait ends, when the received record is the echo.
    bool acknowledge(const canmsg20& received);
    // What is due at now; a resend or a give-up counts as the last transmission.
    Due due(std::chrono::steady_clock::time_point now);

    const QByteArray& line() const { return m_line; }
    int port() const { return m_port; }
    int resends() const { return m_resends; }

  private:
    bool m_waiting = false;
    canmsg20 m_echo{};
    QByteArray m_line;
    int m_port = 0;
    int m_resends = 0;
    std::chrono::steady_clock::time_point m_lastSent{};
};
