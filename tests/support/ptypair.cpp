/*
 * Opens a pseudo-terminal pair, makes both ends raw at 38400 baud and moves bytes through the
 * master within a time limit. Sending writes first and polls when the master takes no more,
 * receiving polls before each read, and both work against one deadline set at their start.
 */
#include "tests/support/ptypair.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Reads errno, so it must follow the failed call directly, before another call can change it.
[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void makeRaw(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        fail("tcgetattr");
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, B38400);
    ::cfsetospeed(&settings, B38400);
    if (::tcsetattr(fd, TCSANOW, &settings) != 0)
        fail("tcsetattr");
}

bool waitFor(int fd, short events, Clock::time_point deadline) {
    // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning; a passed deadline becomes 0,
    // a check without waiting, since poll takes a negative timeout as endless.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd wait{fd, events, 0};
    return ::poll(&wait, 1, static_cast<int>(std::max<long long>(left.count(), 0))) > 0 &&
           (wait.revents & events) != 0;
}

} // namespace

PtyPair::PtyPair() {
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        fail("openpty");
    try {
        makeRaw(m_slave);
        makeRaw(m_master);
        const int flags = ::fcntl(m_master, F_GETFL);
        if (flags < 0 || ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0)
            fail("fcntl");
        // A child process that inherited the master would keep the line up after hangUp().
        if (::fcntl(m_master, F_SETFD, FD_CLOEXEC) != 0 ||
            ::fcntl(m_slave, F_SETFD, FD_CLOEXEC) != 0)
            fail("fcntl");
    } catch (...) {
        ::close(m_master);
        ::close(m_slave);
        throw;
    }
    m_path = name;
}

PtyPair::~PtyPair() {
    ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

void PtyPair::hangUp() {
    if (m_master >= 0)
        ::close(m_master);
    // Keeps a second hangUp() and the destructor from closing a number that may by then belong to
    // another file.
    m_master = -1;
}

bool PtyPair::send(const QByteArray& bytes) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t done = ::write(m_master, bytes.constData() + sent, bytes.size() - sent);
        if (done > 0) {
            sent += done;
            continue;
        }
        if (done < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (!waitFor(m_master, POLLOUT, deadline))
            return false;
    }
    return true;
}

QByteArray PtyPair::receive(int count, std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    QByteArray received;
    while (received.size() < count && waitFor(m_master, POLLIN, deadline)) {
        char bytes[4096];
        // Asks for no more than is still missing, so later bytes stay for the next call: with a
        // count of 5000, at most 4096 and then 904.
        const ssize_t got =
            ::read(m_master, bytes, std::min<qsizetype>(sizeof bytes, count - received.size()));
        if (got > 0)
            received.append(bytes, got);
        else if (got == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    return received;
}
