/*
 * Keeps one descriptor and puts an flock on it: open() gets the descriptor, tryLock() asks once,
 * and closing gives the lock up.
 */
#include "platform/lockfile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

LockFile::~LockFile() { close(); }

bool LockFile::open(const QString& path, bool create) {
    close();
    const QByteArray name = path.toLocal8Bit();
    if (create)
        m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Reached without create, and also when the read-write open above failed.
    if (m_fd < 0)
        m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    return m_fd >= 0;
}

bool LockFile::tryLock(bool exclusive) {
    if (m_fd < 0)
        return false;
    // LOCK_NB makes a lock held elsewhere fail at once instead of blocking the caller.
    const int operation = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int result;
    do
        result = ::flock(m_fd, operation);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

void LockFile::close() {
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}
