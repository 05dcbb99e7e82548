/*
 * Opens a pseudo-terminal pair, makes both ends raw and the master non-blocking, and stores the
 * slave's device path last, after the steps that report failure by throwing.
 */
#include "tests/plantsim/ptypair.h"

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads errno, so it has to be called directly after the call that failed.
[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void makeRaw(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        fail("tcgetattr");
    cfmakeraw(&settings);
    cfsetispeed(&settings, B38400);
    cfsetospeed(&settings, B38400);
    if (tcsetattr(fd, TCSANOW, &settings) != 0)
        fail("tcsetattr");
}

} // namespace

PtyPair::PtyPair() {
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        fail("openpty");
    try {
        makeRaw(m_slave);
        makeRaw(m_master);
        // Output to a port that nobody reads must not stall the whole plant.
        const int flags = fcntl(m_master, F_GETFL);
        // F_SETFL replaces the whole set of status flags, so the current ones are read first and
        // kept.
        if (flags < 0 || fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0)
            fail("fcntl");
        if (fcntl(m_master, F_SETFD, FD_CLOEXEC) != 0 || fcntl(m_slave, F_SETFD, FD_CLOEXEC) != 0)
            fail("fcntl");
    } catch (...) {
        // The destructor does not run when the constructor throws, so both descriptors are closed
        // here.
        close(m_master);
        close(m_slave);
        throw;
    }
    m_path = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair() {
    close(m_master);
    close(m_slave);
}
