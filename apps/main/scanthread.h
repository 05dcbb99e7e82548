#pragma once

#include "apps/main/scanrhythm.h"
#include "shared/model/resultcodes.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// A scanner thread of the main program: it runs its body until it is asked to end or until the
// body ends by an error, which its owner notices by finished() and answers with a new thread.
// Between polls it waits without delaying an end that is asked for. The owner destroys the
// object after the thread has ended; the thread never frees itself.
class ScanThread : public QThread {
    Q_OBJECT

  public:
    // name: the thread's name for debuggers.
    explicit ScanThread(const char* name);
    ~ScanThread() override;

    // Asks the thread to end at its next poll and returns at once.
    void Terminate();
    bool Terminated() const { return m_terminated.load(std::memory_order_relaxed); }
    // The body ended by an error rather than on request.
    bool failed() const { return m_failed.load(); }

  protected:
    // The thread body; an exception that leaves it ends the thread as failed.
    virtual void Execute() = 0;
    // Waits for `time` or until the end is asked for; false in the second case.
    bool pause(std::chrono::milliseconds time);

    // The life of a log scanner: look for its starting point until it has one, then take one
    // record after the other, pausing while the log has nothing new, until the end is asked for.
    template <typename Scanner> void follow(Scanner& scanner) {
        while (!scanner.findstart()) {
            if (!pause(startSearchInterval))
                return;
        }
        while (!Terminated()) {
            if (scanner.scanone() != ZvResult::Done)
                pause(idlePollInterval);
        }
        scanner.shutdown();
    }

  private:
    void run() final;

    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_failed{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
};
