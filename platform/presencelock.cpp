#include "platform/presencelock.h"

#include "platform/zvpath.h"

#include <QThread>

namespace {

QString lockPath(const QString& lockFolder, const QString& title) {
    return zvpath::join(lockFolder, title + QStringLiteral(".lock"));
}

// A probe holds its shared lock for microseconds; 50 ms of retries outlast it under load.
constexpr int probeAttempts = 50;
constexpr unsigned long probePause = 1;

} // namespace

bool PresenceLock::hold(const QString& lockFolder, const QString& title) {
    release();
    if (!m_file.open(lockPath(lockFolder, title), true))
        return false;
    // Another program asking whether the title is held takes the lock for a moment; only a lock
    // that stays past that moment belongs to a holder.
    for (int attempt = 0; attempt < probeAttempts; ++attempt) {
        if (m_file.tryLock(true))
            return true;
        QThread::msleep(probePause);
    }
    m_file.close();
    return false;
}

void PresenceLock::release() { m_file.close(); }

bool windowPresent(const QString& lockFolder, const QString& title) {
    LockFile probe;
    return probe.open(lockPath(lockFolder, title), false) && !probe.tryLock(false);
}
