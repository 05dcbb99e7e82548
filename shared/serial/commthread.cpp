#include "shared/serial/commthread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

TCommThread::TCommThread(int port, std::function<void()> notify)
    : m_port(port), m_notify(std::move(notify)) {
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
    if (m_queue.isEmpty())
        m_noticeOut = false;
    return m_noticeOut;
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
        renotify = m_noticeOut = !m_queue.isEmpty();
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
        m_noticeOut = false;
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
    bool notify = false;
    {
        const std::lock_guard lock(m_mutex);
        m_queue.append(bytes, got);
        notify = !std::exchange(m_noticeOut, true);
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

void TCommThread::run() {
    bool watching = true;
    while (!isInterruptionRequested()) {
        // poll() skips an entry with a negative descriptor: while the queue is full, only a
        // wake-up ends the wait.
        const bool armed = watching && hasRoom();
        pollfd waits[2] = {{m_wake[0], POLLIN, 0}, {armed ? m_port : -1, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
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
    }
}
