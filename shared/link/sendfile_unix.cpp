#include "shared/link/sendfile.h"

#include "platform/posixfile.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int64_t recordSize = sizeof(canmsg20);

// Others hold the lock for one write (or the gateway for one deletion), which takes far less than
// this; a lock held longer belongs to a writer that hangs on a failing share, and a program must
// not freeze behind it. The telegrams then stay queued.
constexpr auto lockPatience = std::chrono::milliseconds(250);
constexpr auto lockRetryPause = std::chrono::microseconds(200);

std::mutex& processTurn() {
    static std::mutex turn;
    return turn;
}

bool lockExclusive(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + lockPatience;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(lockRetryPause);
    }
}

class Unlock {
  public:
    explicit Unlock(int fd) : m_fd(fd) {}
    ~Unlock() { ::flock(m_fd, LOCK_UN); }
    Unlock(const Unlock&) = delete;
    Unlock& operator=(const Unlock&) = delete;

  private:
    int m_fd;
};

// The open file still is the one its name leads to. A deleted file has no link left; a file that
// an NFS client renamed aside because it was deleted while open keeps one, but its name then leads
// elsewhere or nowhere.
bool stillNamed(const QString& path, const struct stat& open) {
    if (open.st_nlink == 0)
        return false;
    struct stat named {};
    return ::stat(QFile::encodeName(path).constData(), &named) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

ssize_t writeOnce(int fd, const void* data, size_t length, off_t pos) {
    ssize_t n;
    do
        n = ::pwrite(fd, data, length, pos);
    while (n < 0 && errno == EINTR);
    return n;
}

} // namespace

SendFile::~SendFile() { close(); }

bool SendFile::open(const QString& path) {
    close();
    // Without O_CREAT: only the gateway makes send files. O_NONBLOCK keeps a special file that
    // carries the name from blocking the open, which then refuses it.
    struct stat info {};
    const int fd = openPlainFile(path, O_WRONLY | O_CLOEXEC | O_NONBLOCK, info);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_path = path;
    return true;
}

void SendFile::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

SendFile::Appended SendFile::append(canmsg20* records, int count) {
    Appended result;
    if (m_fd < 0 || count <= 0)
        return result;
    const std::lock_guard turn(processTurn());
    if (!lockExclusive(m_fd)) {
        result.outcome = Outcome::Busy;
        return result;
    }
    const Unlock unlock(m_fd);
    struct stat info {};
    if (::fstat(m_fd, &info) != 0)
        return result;
    if (!stillNamed(m_path, info)) {
        result.outcome = Outcome::Gone;
        return result;
    }

    const int64_t own = info.st_size / recordSize * recordSize;
    for (int i = 0; i < count; ++i)
        records[i].position = static_cast<uint32_t>(own + i * recordSize);
    const int64_t length = count * recordSize;
    const ssize_t n = writeOnce(m_fd, records, static_cast<size_t>(length), own);
    if (n == length) {
        result.outcome = Outcome::Written;
        result.written = count;
        result.end = static_cast<uint32_t>(own + length);
        result.tornBytes = info.st_size - own;
        return result;
    }
    // The gateway reads only whole records, so the whole ones stay; a part of one is cut away
    // before anyone else may append behind it.
    result.written = n > 0 ? static_cast<int>(n / recordSize) : 0;
    int cut;
    do
        cut = ::ftruncate(m_fd, static_cast<off_t>(own + result.written * recordSize));
    while (cut != 0 && errno == EINTR);
    return result;
}
