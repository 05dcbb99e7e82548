#include "shared/serial/commthread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/sysmacros.h>
#endif

namespace {

// True when discarding our output would reach past our own side of the line. A pseudo-terminal
// hands each byte straight to its far end, and flushing it empties the far end's receive queue.
// Where we cannot tell, we say so, which only costs the flush of a failed line's tail.
bool flushReachesFarEnd(int port) {
#ifdef __linux__
    struct stat device {};
    if (::fstat(port, &device) != 0 || !S_ISCHR(device.st_mode))
        return true;
    // Unix98 pseudo-terminal slaves, and the old BSD-style ones.
    const unsigned int kind = major(device.st_rdev);
    return (kind >= 136 && kind <= 143) || kind == 3;
#else
    (void)port;
    return true;
#endif
}

} // namespace

TCommThread::TCommThread(int port, std::function<void()> notify, std::optional<HandOn> handOn)
    : m_port(port), m_notify(std::move(notify)), m_handOn(handOn),
      m_flushReachesFarEnd(flushReachesFarEnd(port)) {
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
}

TCommThread::~TCommThread() {
    Terminate();
    wait();
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

void TCommThread::Terminate() {
    requestInterruption();
    wake();
}

qsizetype TCommThread::queued() const {
    const std::lock_guard lock(m_mutex);
    return m_queue.size();
}

bool TCommThread::noticeDue() {
    const std::lock_guard lock(m_mutex);
    if (m_queue.isEmpty()) {
        m_dataNotice = DataNotice::None;
        return false;
    }
    if (m_dataNotice != DataNotice::Posted)
        return false;
    m_dataNotice = DataNotice::Delivered;
    return true;
}

qsizetype TCommThread::take(char* buffer, qsizetype n) {
    qsizetype count = 0;
    bool renotify = false;
    bool resume = false;
    {
        const std::lock_guard lock(m_mutex);
        count = std::clamp<qsizetype>(n, 0, m_queue.size());
        std::memcpy(buffer, m_queue.constData(), static_cast<size_t>(count));
        m_queue.remove(0, count);
        renotify = !m_queue.isEmpty();
        m_dataNotice = renotify ? DataNotice::Posted : DataNotice::None;
        m_heldUntil.reset();
        resume = std::exchange(m_full, false);
    }
    if (renotify)
        m_notify();
    if (resume)
        wake();
    return count;
}

void TCommThread::discard() {
    bool resume = false;
    {
        const std::lock_guard lock(m_mutex);
        m_queue.clear();
        m_dataNotice = DataNotice::None;
        m_heldUntil.reset();
        resume = std::exchange(m_full, false);
    }
    if (resume)
        wake();
}

void TCommThread::wake() {
    // A full pipe already holds a wake-up, so a refused byte loses nothing.
    if (m_wake[1] >= 0) {
        [[maybe_unused]] const auto written = ::write(m_wake[1], "w", 1);
    }
}

void TCommThread::drainWake() {
    char bytes[64];
    while (::read(m_wake[0], bytes, sizeof bytes) > 0) {
    }
}

qint64 TCommThread::readPort() {
    char bytes[8192];
    qsizetype room = 0;
    {
        const std::lock_guard lock(m_mutex);
        room = maxQueued - m_queue.size();
    }
    if (room <= 0)
        return 0;
    const ssize_t got =
        ::read(m_port, bytes, static_cast<size_t>(std::min<qsizetype>(room, sizeof bytes)));
    if (got <= 0)
        return got;
    const bool handOn =
        !m_handOn || std::memchr(bytes, m_handOn->character, static_cast<size_t>(got)) != nullptr;
    bool notify = false;
    {
        const std::lock_guard lock(m_mutex);
        m_queue.append(bytes, got);
        m_full = m_queue.size() >= maxQueued;
        if (m_dataNotice == DataNotice::None) {
            // A full queue is told at once as well: only the owner can make room.
            notify = handOn || m_full;
            if (notify) {
                m_dataNotice = DataNotice::Posted;
                m_heldUntil.reset();
            } else {
                const auto now = Clock::now();
                if (!m_heldUntil)
                    m_heldUntil = now + m_handOn->quietTime;
                m_gatherUntil = std::min(now + gatherTime, *m_heldUntil);
            }
        }
    }
    if (notify)
        m_notify();
    return got;
}

void TCommThread::releaseHeld() {
    bool notify = false;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_heldUntil || Clock::now() < *m_heldUntil)
            return;
        m_heldUntil.reset();
        notify = m_dataNotice == DataNotice::None && !m_queue.isEmpty();
        if (notify)
            m_dataNotice = DataNotice::Posted;
    }
    if (notify)
        m_notify();
}

bool TCommThread::hasRoom() const {
    const std::lock_guard lock(m_mutex);
    return !m_full;
}

bool TCommThread::queueLine(LineId id, const QByteArray& line,
                            std::chrono::milliseconds allowance) {
    bool wasIdle = false;
    {
        const std::lock_guard lock(m_mutex);
        if (line.isEmpty() || std::ssize(m_sendQueue) >= maxQueuedLines ||
            line.size() > maxQueuedLineBytes - m_sendBytes)
            return false;
        wasIdle = m_sendQueue.empty();
        m_sendQueue.push_back({id, line, allowance});
        m_sendBytes += line.size();
    }
    // A thread that has lines already keeps writing them; an idle one waits without POLLOUT.
    if (wasIdle)
        wake();
    return true;
}

qsizetype TCommThread::pendingLines() const {
    const std::lock_guard lock(m_mutex);
    return std::ssize(m_sendQueue);
}

std::vector<TCommThread::LineOutcome> TCommThread::takeOutcomes() {
    std::vector<LineOutcome> outcomes;
    const std::lock_guard lock(m_mutex);
    outcomes.swap(m_outcomes);
    m_outcomeNoticeOut = false;
    return outcomes;
}

bool TCommThread::mayFlushFailedLine(qsizetype driverQueued, qsizetype handedOver,
                                     bool flushReachesFarEnd) {
    // The driver's queue is first in, first out, and every earlier line was handed over whole
    // before this one began: when it holds no more than this line's bytes, it holds only them.
    return !flushReachesFarEnd && handedOver > 0 && driverQueued >= 0 && driverQueued <= handedOver;
}

bool TCommThread::startHead() {
    const std::lock_guard lock(m_mutex);
    if (m_sendQueue.empty())
        return false;
    const Outgoing& next = m_sendQueue.front();
    const Clock::time_point deadline =
        next.allowance == noDeadline ? Clock::time_point::max() : Clock::now() + next.allowance;
    m_head = {true, next.id, next.bytes, 0, deadline};
    return true;
}

void TCommThread::finishHead(bool written) {
    qsizetype bytesOut = m_head.sent;
    if (!written && m_head.sent > 0) {
        // What the driver took cannot be called back from the wire; what it still holds may
        // be discarded only when it is this line's alone. Otherwise the head of the failed
        // line goes out behind the lines before it, and the owner is told how much.
        int driverQueued = -1;
        if (::ioctl(m_port, TIOCOUTQ, &driverQueued) != 0)
            driverQueued = -1;
        if (mayFlushFailedLine(driverQueued, m_head.sent, m_flushReachesFarEnd) &&
            ::tcflush(m_port, TCOFLUSH) == 0)
            bytesOut -= driverQueued;
    }
    bool notify = false;
    {
        const std::lock_guard lock(m_mutex);
        m_sendBytes -= m_sendQueue.front().bytes.size();
        m_sendQueue.pop_front();
        m_outcomes.push_back({m_head.id, written, written ? 0 : bytesOut});
        notify = !std::exchange(m_outcomeNoticeOut, true);
    }
    m_head = {};
    if (notify)
        m_notify();
}

bool TCommThread::sendLines(bool lineGone) {
    for (;;) {
        if (!m_head.started && !startHead())
            return false;
        if (lineGone || Clock::now() >= m_head.deadline) {
            finishHead(false);
            continue;
        }
        const ssize_t done = ::write(m_port, m_head.bytes.constData() + m_head.sent,
                                     static_cast<size_t>(m_head.bytes.size() - m_head.sent));
        if (done > 0) {
            m_head.sent += done;
            if (m_head.sent == m_head.bytes.size())
                finishHead(true);
            continue;
        }
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0 && errno != EAGAIN) {
            finishHead(false);
            continue;
        }
        return true;
    }
}

TCommThread::Clock::time_point TCommThread::wakeBy(bool gathering) const {
    Clock::time_point until = Clock::time_point::max();
    if (m_head.started)
        until = m_head.deadline;
    if (gathering)
        until = std::min(until, m_gatherUntil);
    const std::lock_guard lock(m_mutex);
    if (m_heldUntil)
        until = std::min(until, *m_heldUntil);
    return until;
}

void TCommThread::run() {
    bool watching = true;
    bool sending = sendLines(false);
    while (!isInterruptionRequested()) {
        // poll() skips an entry with a negative descriptor: while the receive queue is full and
        // no line waits for the port, only a wake-up, a line's deadline or the end of a quiet
        // time ends the wait; while the line gathers, the port is not watched for input either.
        const bool gathering = Clock::now() < m_gatherUntil;
        const bool armed = watching && hasRoom() && !gathering;
        const auto events = static_cast<short>((armed ? POLLIN : 0) | (sending ? POLLOUT : 0));
        pollfd waits[2] = {{m_wake[0], POLLIN, 0}, {events != 0 ? m_port : -1, events, 0}};
        const Clock::time_point by = wakeBy(gathering);
        timespec left{};
        if (by != Clock::time_point::max()) {
            const auto ns = std::max<Clock::duration>(by - Clock::now(), Clock::duration::zero());
            const auto s = std::chrono::duration_cast<std::chrono::seconds>(ns);
            left.tv_sec = static_cast<time_t>(std::min<int64_t>(s.count(), 1'000'000'000));
            left.tv_nsec = static_cast<long>((ns - s).count());
        }
        if (::ppoll(waits, 2, by != Clock::time_point::max() ? &left : nullptr, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            // Out of kernel memory: nothing more arrives through this thread, but closing the
            // port still ends it.
            return;
        }
        if (waits[0].revents != 0)
            drainWake();
        const short revents = waits[1].revents;
        if (revents & POLLIN)
            readPort();
        if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // After a hang-up (an unplugged adapter, a closed peer) poll() reports the handle
            // ready for ever: take what was left, then stop watching and wait to be ended.
            while (readPort() > 0) {
            }
            watching = false;
        }
        releaseHeld();
        // A line that has gone away takes no more bytes: its lines fail at once rather than
        // each waiting out its deadline.
        sending = sendLines(!watching);
    }
}
