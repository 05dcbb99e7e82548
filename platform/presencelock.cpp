#include "platform/presencelock.h"

#include "platform/zvpath.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QByteArray lockPath(const QString& lockFolder, const QString& title) {
    return zvpath::join(lockFolder, title + QStringLiteral(".lock")).toLocal8Bit();
}

} // namespace

PresenceLock::~PresenceLock() { release(); }

bool PresenceLock::hold(const QString& lockFolder, const QString& title) {
    release();
    // Close-on-exec: a program started from here must not keep our title alive after we end.
    const int fd =
        ::open(lockPath(lockFolder, title).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void PresenceLock::release() {
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}

bool windowPresent(const QString& lockFolder, const QString& title) {
    const int fd = ::open(lockPath(lockFolder, title).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}
