#pragma once

#include "shared/plant/historyconfirm.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The outcome of one mass confirm run.
struct ConfirmResult {
    ConfirmCounts counts;
    std::chrono::milliseconds elapsed{0};
    // The duration as a time of day in the PC's time format, as the front-end bar reports it.
    QString text;
};

// The main program's mass confirm: a worker that marks every transport of the master history
// confirmed (confirmhistory). Created at the first mass confirm; after each run it rests until
// it is resumed for the next one. The caller hears of a finished run through the done handler,
// called on the worker thread once per run (a window hands it on to its own thread), or polls
// suspended() and result(). Never shows a window.
class ConfirmAll {
  public:
    using DoneHandler = std::function<void(const ConfirmResult&)>;

    // dbdir: the shared data folder of the settings the program took at its start.
    explicit ConfirmAll(const QString& dbdir, DoneHandler onDone = {},
                        const ConfirmOptions& options = {});
    // Interrupts a run after its current batch and ends the worker.
    ~ConfirmAll();
    ConfirmAll(const ConfirmAll&) = delete;
    ConfirmAll& operator=(const ConfirmAll&) = delete;

    // Starts a run (the worker itself at the first call). False while a run is going: that run
    // finishes and reports once.
    bool resume();
    // True while no run is going (before the first and after each).
    bool suspended() const;
    // The last finished run.
    ConfirmResult result() const;
    // Its duration as text, empty before the first run.
    QString resulttext() const;

    const QString& historyPath() const { return m_path; }

    // The duration as the result text shows it.
    static QString durationText(std::chrono::milliseconds elapsed);

  private:
    void run();

    const QString m_path;
    const DoneHandler m_onDone;
    const ConfirmOptions m_options;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false; // guarded by m_mutex
    bool m_running = false;   // guarded by m_mutex
    ConfirmResult m_result;   // guarded by m_mutex
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
