/*
 * Releases queued bytes at the speed of a serial line. The caller alternates take, giveBack for
 * what the port refused, and nextDue for when to come again.
 */
#include "tests/plantsim/pacedtransmitter.h"

#include <algorithm>
#include <utility>

namespace {

// How soon a port that refused characters is tried again.
constexpr std::chrono::milliseconds retryAfterRefusal{5};

} // namespace

void PacedTransmitter::queue(OutChunk chunk, SimClock::time_point now) {
    m_queue.push_back({std::move(chunk), now});
}

// The gap counts from the end of the previous chunk, so on a line quiet for longer it has already
// passed.
SimClock::time_point PacedTransmitter::startOf(const Queued& q) const {
    return std::max({m_busyUntil + q.chunk.gap, q.chunk.notBefore, q.queuedAt});
}

QByteArray PacedTransmitter::take(SimClock::time_point now) {
    QByteArray out = std::exchange(m_backlog, {});
    while (!m_queue.empty()) {
        const Queued& front = m_queue.front();
        if (!m_started) {
            m_frontStart = startOf(front);
            m_started = true;
            m_sent = 0;
        }
        const qsizetype size = front.chunk.bytes.size();
        // Counts whole characters only: 600 µs after the start, two characters of about 260 µs
        // each have ended.
        const qsizetype ended =
            now < m_frontStart ? 0 : std::min<qsizetype>(size, (now - m_frontStart) / charTime);
        out += front.chunk.bytes.sliced(m_sent, ended - m_sent);
        m_sent = ended;
        if (m_sent < size)
            break;
        // The end is computed from the start, not from now, so a late call does not stretch the
        // line's timing.
        m_busyUntil = m_frontStart + size * charTime;
        m_started = false;
        m_queue.pop_front();
    }
    return out;
}

// Replaces the backlog, which the preceding take has emptied.
void PacedTransmitter::giveBack(QByteArray unwritten) { m_backlog = std::move(unwritten); }

std::optional<SimClock::time_point> PacedTransmitter::nextDue(SimClock::time_point now) const {
    if (!m_backlog.isEmpty())
        return now + retryAfterRefusal;
    if (m_queue.empty())
        return std::nullopt;
    const SimClock::time_point start = m_started ? m_frontStart : startOf(m_queue.front());
    const qsizetype next = m_started ? m_sent + 1 : 1;
    return start + next * charTime;
}
