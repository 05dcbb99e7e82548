#pragma once

#include <QString>

// A file held with a kernel lock: the operating system drops the lock with the process that
// holds it, also when that process crashes, so no stale lock ever outlives its owner. Handles are
// close-on-exec, so a program started while a lock is held does not keep it.
class LockFile {
  public:
    LockFile() = default;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    ~LockFile();

    // With create, a missing file is made; a lock file that another user made read-only to us
    // still serves, since the lock needs no write access.
    bool open(const QString& path, bool create);
    // One attempt, without waiting; true when this handle now holds the lock.
    bool tryLock(bool exclusive);
    // Drops the lock with the handle.
    void close();
    bool isOpen() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
};
