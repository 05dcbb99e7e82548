/*
 * Runs a scanner body so that no exception leaves the thread, and lets a request to end cut short
 * the wait in pause().
 */
#include "apps/main/scanthread.h"

#include "apps/main/scannerlog.h"

#include <exception>

ScanThread::ScanThread(const char* name) { setObjectName(QString::fromLatin1(name)); }

ScanThread::~ScanThread() {
    Terminate();
    wait();
}

void ScanThread::Terminate() {
    {
        // The flag changes under the mutex that pause() waits with; otherwise the notification
        // could fall between its test of the flag and its sleep, and be missed.
        const std::lock_guard lock(m_mutex);
        m_terminated = true;
    }
    m_wake.notify_all();
}

bool ScanThread::pause(std::chrono::milliseconds time) {
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, time, [this] { return m_terminated.load(); });
}

void ScanThread::run() {
    try {
        Execute();
    } catch (const std::exception& error) {
        m_failed = true;
        qCWarning(scannerCategory).noquote()
            << QStringLiteral("%1 ended by an error: %2")
                   .arg(objectName(), QString::fromLocal8Bit(error.what()));
    } catch (...) {
        m_failed = true;
        qCWarning(scannerCategory).noquote()
            << QStringLiteral("%1 ended by an unknown error").arg(objectName());
    }
}
