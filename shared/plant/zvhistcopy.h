#pragma once

#include "shared/plant/historymirror.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The history copy thread of the main program and the station panel: keeps this PC's
// "JobHist20_copy.zvw" (local data directory) current with "JobHist20.zvw" of the shared data
// folder, every 500 ms for the program's life (HistoryMirror does the work). Created resting;
// copyhistory names the data folder and asks for the whole-file copy, which the thread makes at
// its first pass, off the caller's thread; start() sets it going; terminate() (or the
// destructor) stops it and waits for it, also in the middle of its pause.
class ZVHistCopy {
  public:
    static constexpr std::chrono::milliseconds defaultInterval{500};
    using NoticeHandler = std::function<void(const QString&)>;

    explicit ZVHistCopy(const MirrorOptions& options = {},
                        std::chrono::milliseconds interval = defaultInterval);
    ~ZVHistCopy();
    ZVHistCopy(const ZVHistCopy&) = delete;
    ZVHistCopy& operator=(const ZVHistCopy&) = delete;

    // Where the notice "Copying History-File failed" goes (called on the thread); a window hands
    // it on to its message line. Without a handler it goes to the log category "zelva.plant"
    // only, as it does in any case.
    void setNoticeHandler(NoticeHandler handler);

    // Takes the shared data folder and the local data directory that its data-folder rule gives,
    // and asks for a whole-file copy at the next pass. False when the local data directory cannot
    // be had; the thread then copies nothing until a later call succeeds.
    bool copyhistory(const QString& dbdir);
    // Starts the thread once; later calls change nothing.
    void start();
    // Stops the thread and waits for it. The copy is left as the last pass left it.
    void terminate();
    bool running() const;

    // What the passes did so far, and the pass count, for a status line or a test.
    MirrorCounts counts() const;
    // Paths of the history and the copy, empty before copyhistory.
    QString historyPath() const;
    QString copyPath() const;

  private:
    void run();
    void notice(const QString& text);

    const MirrorOptions m_options;
    const std::chrono::milliseconds m_interval;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    NoticeHandler m_notice;                  // guarded by m_mutex
    QString m_historyPath;                   // guarded by m_mutex
    QString m_copyPath;                      // guarded by m_mutex
    bool m_copyWanted = false;               // guarded by m_mutex
    MirrorCounts m_counts;                   // guarded by m_mutex
    std::unique_ptr<HistoryMirror> m_mirror; // the thread's own
    bool m_stop = false;                     // guarded by m_mutex
    std::thread m_thread;
};
