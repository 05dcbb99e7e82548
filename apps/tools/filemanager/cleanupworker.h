#pragma once

#include "apps/tools/filemanager/logcleanup.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

// Runs one clean-up step on a thread of its own, so that a long listing or many deletions on a
// network share never hold the window. What the step examines and how many files it deleted
// arrive as signals on the thread that owns the worker.
class CleanupWorker : public QObject {
    Q_OBJECT

  public:
    explicit CleanupWorker(const logcleanup::LogCleanup& cleanup, QObject* parent = nullptr);
    // Stops a running step and waits for it.
    ~CleanupWorker() override;
    CleanupWorker(const CleanupWorker&) = delete;
    CleanupWorker& operator=(const CleanupWorker&) = delete;

    // Ignored while a step runs.
    void start(logcleanup::CleanupRule rule);
    // The running step ends after the file in hand; returns once it has. stepDone still follows.
    void stop();
    bool busy() const;

  Q_SIGNALS:
    void examining(const QString& path);
    void stepDone(logcleanup::CleanupRule rule, int deleted);

  private:
    const logcleanup::LogCleanup& m_cleanup;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_deleted = 0;
    bool m_busy = false;
};
