/*
 * Runs one clean-up step at a time on its own thread and passes the examined paths and the result
 * back to the owner's thread as queued calls.
 */
#include "apps/tools/filemanager/cleanupworker.h"

CleanupWorker::CleanupWorker(const logcleanup::LogCleanup& cleanup, QObject* parent)
    : QObject(parent), m_cleanup(cleanup) {}

CleanupWorker::~CleanupWorker() { stop(); }

bool CleanupWorker::busy() const { return m_busy; }

void CleanupWorker::start(logcleanup::CleanupRule rule) {
    if (m_busy)
        return;
    // m_busy clears once finished is delivered, which can be shortly before the old thread has
    // really ended; destroying a QThread that still runs aborts the program.
    if (m_thread)
        m_thread->wait();
    m_busy = true;
    m_stop = false;
    m_deleted = 0;
    m_thread.reset(QThread::create([this, rule] {
        m_deleted = m_cleanup.runstep(rule, m_stop, [this](const QString& path) {
            QMetaObject::invokeMethod(
                this, [this, path] { Q_EMIT examining(path); }, Qt::QueuedConnection);
        });
    }));
    // Queued behind the examined files, on the owner's thread.
    connect(m_thread.get(), &QThread::finished, this, [this, rule] {
        m_busy = false;
        Q_EMIT stepDone(rule, m_deleted.load());
    });
    m_thread->start();
}

void CleanupWorker::stop() {
    m_stop = true;
    if (m_thread)
        m_thread->wait();
}
