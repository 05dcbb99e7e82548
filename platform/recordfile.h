#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// A file of fixed-size records kept open between operations. Every transfer names its own
// position, so one handle serves reads and in-place rewrites without a shared file pointer, and
// one record costs one system call. Other programs may replace the file under its name (a repair
// or a copy renamed into place); replaced() tells, and reopenIfReplaced() follows the name.
class RecordFile {
  public:
    enum class Access {
        ReadOnly,
        ReadWrite, // the file must exist
        Create,    // read and write, created when missing
    };

    // Which file an open handle holds, whatever name leads to it now.
    struct Identity {
        uint64_t device = 0;
        uint64_t inode = 0;
        bool operator==(const Identity&) const = default;
    };

    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    RecordFile(RecordFile&& other) noexcept;
    RecordFile& operator=(RecordFile&& other) noexcept;

    // Closes whatever is open and opens path. False when it could not be opened.
    bool open(const QString& path, Access access);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }
    // The open file's identity; the empty identity when nothing is open.
    Identity identity() const { return isOpen() ? m_identity : Identity{}; }

    // Current size in bytes, -1 when nothing is open or the size cannot be read.
    int64_t size() const;

    // Reads up to length bytes at pos; the number read (less only at the end of the file), or -1.
    int64_t readAt(int64_t pos, void* data, int64_t length) const;
    // Writes all of data at pos; false when the system took less.
    bool writeAt(int64_t pos, const void* data, int64_t length);
    bool truncate(int64_t size);

    // Stands in for a file system that must find room for every write, rewrites in place
    // included (a network share, a copy-on-write volume), so that a test can let a full disk
    // refuse those too. While a check is set, every write of a record file is shown to it first:
    // an errno it gives back fails the write with that errno, 0 lets it go on. Set only while no
    // other thread writes record files; the check must outlive its setting.
    using WriteCheck = std::function<int(const QString& path, int64_t pos, int64_t length)>;
    static void setWriteCheck(const WriteCheck* check);

    // The name now leads to another file than the open one. A name that leads nowhere counts as
    // replaced only for writers, which must not go on writing into a deleted file.
    bool replaced() const;
    enum class Follow {
        Same,     // the name still leads to the open file
        Reopened, // the file that now carries the name is open instead
        Lost,     // replaced, but the new file could not be opened; the old one stays open
    };
    Follow reopenIfReplaced();

  private:
    int m_fd = -1;
    Access m_access = Access::ReadOnly;
    QString m_path;
    Identity m_identity;
};
