#include "apps/gateway/serial/commthread.h"

#include <cerrno>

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

bool TCommThread::noticeTaken() {
    Notice posted = Notice::Posted;
    return m_notice.compare_exchange_strong(posted, Notice::Taken);
}

void TCommThread::portRead() {
    Notice taken = Notice::Taken;
    if (m_notice.compare_exchange_strong(taken, Notice::None))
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

void TCommThread::run() {
    bool watching = true;
    while (!isInterruptionRequested()) {
        const bool armed = watching && m_notice.load() == Notice::None;
        // poll() skips an entry with a negative descriptor: while a notice is out, only a
        // wake-up ends the wait.
        pollfd waits[2] = {{m_wake[0], POLLIN, 0}, {armed ? m_port : -1, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            // Out of kernel memory: no notices from here on, but the owner's own reads still
            // drain the port, and closing it still ends this thread.
            return;
        }
        if (waits[0].revents != 0)
            drainWake();
        const short revents = waits[1].revents;
        if (revents & POLLIN) {
            m_notice.store(Notice::Posted);
            m_notify();
        }
        if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // After a hang-up (an unplugged adapter, a closed peer) poll() reports the handle
            // ready for ever, often with POLLIN too: one last notice lets the owner read what
            // was left, then watching it would only flood the owner. Wait to be ended.
            watching = false;
        }
    }
}
