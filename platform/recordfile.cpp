/*
 * Reads and writes byte ranges of one open file and notices when its name has come to lead
 * elsewhere. open() keeps the path, the access and the device and inode pair; replaced() compares
 * that pair with what the name leads to now, and reopenIfReplaced() opens the name again with the
 * same access. Transfers loop over short and interrupted system calls, so callers see one result
 * for the whole range. One object owns the descriptor, and -1 marks it as closed.
 */
#include "platform/recordfile.h"

#include "platform/posixfile.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Shared folders are read by several programs at once; files are created readable by all.
constexpr mode_t createMode = 0666;

int openFlags(RecordFile::Access access) {
    // Programs start other programs; no record file may leak into them.
    int flags = O_CLOEXEC;
    switch (access) {
    case RecordFile::Access::ReadOnly:
        flags |= O_RDONLY;
        break;
    case RecordFile::Access::ReadWrite:
        flags |= O_RDWR;
        break;
    case RecordFile::Access::Create:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    return flags;
}

// Shared by all record files of the process; null lets writes go straight to the system.
std::atomic<const RecordFile::WriteCheck*> writeCheck{nullptr};

} // namespace

void RecordFile::setWriteCheck(const WriteCheck* check) {
    // Pairs with the acquire load in writeAt(): a thread that sees the pointer also sees the
    // finished check behind it.
    writeCheck.store(check, std::memory_order_release);
}

RecordFile::~RecordFile() { close(); }

// The source is left with -1, so its destructor does not close the descriptor taken over here.
RecordFile::RecordFile(RecordFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_access(other.m_access),
      m_path(std::move(other.m_path)), m_identity(other.m_identity) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
    // Without this test a move onto itself would close its own file.
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_access = other.m_access;
        m_path = std::move(other.m_path);
        m_identity = other.m_identity;
    }
    return *this;
}

bool RecordFile::open(const QString& path, Access access) {
    close();
    struct stat info {};
    const int fd = openPlainFile(path, openFlags(access), info, createMode);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_access = access;
    m_path = path;
    m_identity = Identity{info.st_dev, info.st_ino};
    return true;
}

void RecordFile::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int64_t RecordFile::size() const {
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
        return -1;
    return info.st_size;
}

int64_t RecordFile::readAt(int64_t pos, void* data, int64_t length) const {
    if (m_fd < 0 || pos < 0)
        return -1;
    auto* bytes = static_cast<char*>(data);
    int64_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(m_fd, bytes + done, static_cast<size_t>(length - done),
                                  static_cast<off_t>(pos + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        // End of the file: 100 bytes asked for at position 60 of an 80-byte file give 20 here,
        // then 0, and the caller gets 20.
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool RecordFile::writeAt(int64_t pos, const void* data, int64_t length) {
    if (m_fd < 0 || pos < 0 || m_access == Access::ReadOnly)
        return false;
    // Asked once for the whole range, before the first byte goes out, so a refused write changes
    // nothing.
    if (const WriteCheck* check = writeCheck.load(std::memory_order_acquire)) {
        if (const int refused = (*check)(m_path, pos, length); refused != 0) {
            errno = refused;
            return false;
        }
    }
    const auto* bytes = static_cast<const char*>(data);
    int64_t done = 0;
    while (done < length) {
        const ssize_t n = ::pwrite(m_fd, bytes + done, static_cast<size_t>(length - done),
                                   static_cast<off_t>(pos + done));
        if (n < 0 && errno == EINTR)
            continue;
        // Pieces written by earlier rounds stay in the file, so false does not mean that the
        // record is unchanged.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool RecordFile::truncate(int64_t size) {
    if (m_fd < 0 || m_access == Access::ReadOnly)
        return false;
    int result;
    do {
        result = ::ftruncate(m_fd, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool RecordFile::replaced() const {
    if (m_fd < 0)
        return false;
    struct stat info {};
    // A reader may go on with the old file while the name leads nowhere.
    if (::stat(QFile::encodeName(m_path).constData(), &info) != 0)
        return m_access != Access::ReadOnly;
    return Identity{info.st_dev, info.st_ino} != m_identity;
}

RecordFile::Follow RecordFile::reopenIfReplaced() {
    if (!replaced())
        return Follow::Same;
    // Opened in a second object, so that a failure leaves the old descriptor in use.
    RecordFile fresh;
    if (!fresh.open(m_path, m_access))
        return Follow::Lost;
    *this = std::move(fresh);
    return Follow::Reopened;
}
