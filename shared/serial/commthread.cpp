#include "shared/serial/commthread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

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

TCommThread::TCommThread(int port, std::function<void()> notify)
    : m_port(port), m_notify(std::move(notify)), m_flushReachesFarEnd(flushReachesFarEnd(port)) {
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

void TCommThread::gather() {
    pollfd wakeOnly{m_wake[0], POLLIN, 0};
    while (::poll(&wakeOnly, 1, static_cast<int>(gatherTime.count())) < 0 && errno == EINTR) {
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
    bool notify = false;
    {
        const std::lock_guard lock(m_mutex);
        m_queue.append(bytes, got);
        notify = m_dataNotice == DataNotice::None;
        if (notify)
            m_dataNotice = DataNotice::Posted;
        m_full = m_queue.size() >= maxQueued;
    }
    if (notify)
        m_notify();
    return got;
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

int TCommThread::sendTimeout() const {
    if (!m_head.started || m_head.deadline == Clock::time_point::max())
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_head.deadline - Clock::now());
    return static_cast<int>(
        std::clamp<decltype(left.count())>(left.count(), 0, std::numeric_limits<int>::max()));
}

void TCommThread::run() {
    bool watching = true;
    bool sending = sendLines(false);
    while (!isInterruptionRequested()) {
        // poll() skips an entry with a negative descriptor: while the receive queue is full and
        // no line waits for the port, only a wake-up or a line's deadline ends the wait.
        const bool armed = watching && hasRoom();
        const auto events = static_cast<short>((armed ? POLLIN : 0) | (sending ? POLLOUT : 0));
        pollfd waits[2] = {{m_wake[0], POLLIN, 0}, {events != 0 ? m_port : -1, events, 0}};
        if (::poll(waits, 2, sendTimeout()) < 0) {
            if (errno == EINTR)
                continue;
            // Out of kernel memory: nothing more arrives through this thread, but closing the
            // port still ends it.
            return;
        }
        if (waits[0].revents != 0)
            drainWake();
        const short revents = waits[1].revents;
        if ((revents & POLLIN) && readPort() > 0 && !sending)
            gather();
        if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // After a hang-up (an unplugged adapter, a closed peer) poll() reports the handle
            // ready for ever: take what was left, then stop watching and wait to be ended.
            while (readPort() > 0) {
            }
            watching = false;
        }
        // A line that has gone away takes no more bytes: its lines fail at once rather than
        // each waiting out its deadline.
        sending = sendLines(!watching);
    }
}
