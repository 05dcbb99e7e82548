#pragma once

#include "platform/lockfile.h"

#include <QString>

// Programs find each other by the presence of a top-level window with an agreed title. A
// program holds an exclusive lock on "<title>.lock" in the local data directory for as long
// as that window exists; the operating system drops the lock with the process, so a crashed
// program is never reported as still running.
class PresenceLock {
  public:
    // False when the lock file cannot be opened or another process holds the title.
    bool hold(const QString& lockFolder, const QString& title);
    void release();

  private:
    LockFile m_file;
};

// True while some process holds the title, this one included.
bool windowPresent(const QString& lockFolder, const QString& title);
