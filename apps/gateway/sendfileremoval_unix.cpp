/*
 * Deletes a finished send file by opening it, locking it, measuring it and unlinking it, in that
 * order. The descriptor guard keeps the lock until the function returns, so a writer that takes
 * the lock cannot append between the size check and the unlink.
 */
#include "apps/gateway/sendfileremoval.h"

#include "shared/model/canmsg20.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owns the descriptor; a copy would close it twice.
class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd); // closing drops the lock as well
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

  private:
    int m_fd;
};

} // namespace

SendFileRemoval removeFinishedSendFile(const QString& path, int64_t readEnd, int64_t& tornBytes) {
    tornBytes = 0;
    const QByteArray native = QFile::encodeName(path);
    // Open for writing, as locks over a network share require; never create, never block on a
    // special file that carries the name.
    int fd;
    do
        fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    // A file that is already gone counts as removed, with tornBytes still 0.
    if (fd < 0)
        return errno == ENOENT ? SendFileRemoval::Removed : SendFileRemoval::Failed;
    const Descriptor file(fd);

    int locked;
    do
        locked = ::flock(file.get(), LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0)
        return errno == EWOULDBLOCK ? SendFileRemoval::Busy : SendFileRemoval::Failed;

    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return SendFileRemoval::Failed;
    // With record size R, a size of readEnd + R or more means unread records; readEnd + 1 to
    // readEnd + R - 1 is a torn tail.
    if (info.st_size >= readEnd + static_cast<int64_t>(sizeof(canmsg20)))
        return SendFileRemoval::Grew;
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        return SendFileRemoval::Failed;
    // A file shorter than readEnd gives 0, not a negative count.
    tornBytes = std::max<int64_t>(0, info.st_size - readEnd);
    return SendFileRemoval::Removed;
}
