#include "shared/services/filelock.h"

#include "platform/lockfile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <mutex>

// One per file and process: threads queue on the mutex, and the first holder takes the kernel
// lock that keeps other programs out. The kernel drops that lock with a crashed process.
struct FileLock::Holder {
    std::recursive_timed_mutex mutex;
    int depth = 0; // guarded by mutex
    LockFile file; // guarded by mutex
};

namespace {

// How often a program waiting for another one's lock looks again.
constexpr int retryMs = 10;

std::shared_ptr<FileLock::Holder> holderFor(const QString& filePath) {
    static std::mutex registryMutex;
    static QHash<QString, std::shared_ptr<FileLock::Holder>> registry;
    const QString key = QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
    const std::lock_guard guard(registryMutex);
    std::shared_ptr<FileLock::Holder>& holder = registry[key];
    if (!holder)
        holder = std::make_shared<FileLock::Holder>();
    return holder;
}

} // namespace

FileLock::FileLock(const QString& filePath, int timeoutMs) : m_holder(holderFor(filePath)) {
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    if (!m_holder->mutex.try_lock_for(std::chrono::milliseconds(deadline.remainingTime()))) {
        m_error = QStringLiteral("%1 is being changed elsewhere in this program.").arg(filePath);
        return;
    }
    if (m_holder->depth == 0) {
        if (!m_holder->file.open(filePath + QStringLiteral(".lock"), true)) {
            m_error = QStringLiteral("Cannot create the lock file of %1.").arg(filePath);
            m_holder->mutex.unlock();
            return;
        }
        while (!m_holder->file.tryLock(true)) {
            if (deadline.hasExpired()) {
                m_holder->file.close();
                m_error = QStringLiteral("%1 is being changed by another program.").arg(filePath);
                m_holder->mutex.unlock();
                return;
            }
            QThread::msleep(static_cast<unsigned long>(
                std::min<qint64>(retryMs, std::max<qint64>(deadline.remainingTime(), 1))));
        }
    }
    ++m_holder->depth;
    m_locked = true;
}

FileLock::~FileLock() {
    if (!m_locked)
        return;
    if (--m_holder->depth == 0)
        m_holder->file.close();
    m_holder->mutex.unlock();
}
