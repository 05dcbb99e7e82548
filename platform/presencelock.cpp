#include "platform/presencelock.h"

#include "platform/zvpath.h"

namespace {

QString lockPath(const QString& lockFolder, const QString& title) {
    return zvpath::join(lockFolder, title + QStringLiteral(".lock"));
}

} // namespace

bool PresenceLock::hold(const QString& lockFolder, const QString& title) {
    release();
    if (m_file.open(lockPath(lockFolder, title), true) && m_file.tryLock(true))
        return true;
    m_file.close();
    return false;
}

void PresenceLock::release() { m_file.close(); }

bool windowPresent(const QString& lockFolder, const QString& title) {
    LockFile probe;
    return probe.open(lockPath(lockFolder, title), false) && !probe.tryLock(false);
}
