/*
 * Opens a pseudo-terminal pair and moves bytes through its master end under a time limit. The
 * master is non-blocking, so send and receive sleep in poll until it is ready or a deadline, fixed
 * once at the start of the call, has passed.
 */
#include "tests/serial/pty.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

bool waitFor(int fd, short events, Clock::time_point deadline) {
    // Rounded up, so that 0.3 ms left polls for 1 ms instead of spinning with 0; a deadline
    // already passed gives one look without waiting.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd wait{fd, events, 0};
    return ::poll(&wait, 1, static_cast<int>(std::max<long long>(left.count(), 0))) > 0 &&
           (wait.revents & events) != 0;
}

} // namespace

Pty::Pty() {
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_path = name;
}

Pty::~Pty() {
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

void Pty::hangUp() {
    if (m_master >= 0)
        ::close(m_master);
    // Keeps the destructor from closing the same descriptor number again.
    m_master = -1;
}

bool Pty::send(const QByteArray& bytes) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t done = ::write(m_master, bytes.constData() + sent, bytes.size() - sent);
        if (done > 0) {
            sent += done;
            continue;
        }
        // A full buffer or a signal only means trying again.
        if (done < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (!waitFor(m_master, POLLOUT, deadline))
            return false;
    }
    return true;
}

QByteArray Pty::receive(int count, std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    QByteArray received;
    while (received.size() < count && waitFor(m_master, POLLIN, deadline)) {
        char bytes[4096];
        // Asks for no more than is still wanted, so later bytes stay for the next call.
        const ssize_t got =
            ::read(m_master, bytes, std::min<qsizetype>(sizeof bytes, count - received.size()));
        if (got > 0)
            received.append(bytes, got);
        else if (got == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    return received;
}
