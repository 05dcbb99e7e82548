#pragma once

#include <QByteArray>

#include <chrono>
#include <deque>
#include <optional>

using SimClock = std::chrono::steady_clock;

// A serial character at 38400 baud: start bit, eight data bits and a stop bit.
inline constexpr std::chrono::nanoseconds charTime{10 * 1'000'000'000LL / 38400};

// Bytes for the line, with the pause that comes before them.
struct OutChunk {
    QByteArray bytes;
    // Quiet time on the line after the previous chunk has ended.
    std::chrono::milliseconds gap{0};
    // Not started before this moment (delayed echoes).
    SimClock::time_point notBefore{};
};

// The transmitter of one line. A character leaves only when its ten bit times have passed, so a
// receiver never gets text faster than a real line would bring it.
class PacedTransmitter {
  public:
    void queue(OutChunk chunk, SimClock::time_point now);
    // The characters whose transmission has ended by now.
    QByteArray take(SimClock::time_point now);
    // Characters the port did not accept; they go out first at the next take.
    void giveBack(QByteArray unwritten);
    // When take has something again; nothing when all is sent.
    std::optional<SimClock::time_point> nextDue(SimClock::time_point now) const;
    bool idle() const { return m_queue.empty() && m_backlog.isEmpty(); }

  private:
    struct Queued {
        OutChunk chunk;
        SimClock::time_point queuedAt;
    };
    SimClock::time_point startOf(const Queued& q) const;

    std::deque<Queued> m_queue;
    QByteArray m_backlog;
    bool m_started = false;
    SimClock::time_point m_frontStart{};
    qsizetype m_sent = 0;
    SimClock::time_point m_busyUntil{};
};
