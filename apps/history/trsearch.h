#pragma once

#include "apps/history/transportsearch.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

// The worker that fills the grid's pages. The window hands it a job and polls; it never touches a
// widget. A new job abandons the running one at its next check point (between two records), so
// the window never waits for it. The finished page is published under a lock together with the
// number of the job it answers; the window shows it only when that is the job it asked last.
class TrSearch {
  public:
    explicit TrSearch(HistFilter& filter, SearchOptions options = {});
    ~TrSearch();
    TrSearch(const TrSearch&) = delete;
    TrSearch& operator=(const TrSearch&) = delete;

    // The history file; takes effect with the next job.
    void openhistory(const QString& path);
    // Starts a job, abandoning any running one.
    void submit(const SearchJob& job);
    // Resting, with the page of the last submitted job ready.
    bool suspended() const;
    int progress() const;
    // The thread is rebuilding the filter index.
    bool indexing() const;
    SearchPage page() const;
    // The page shown may have changed (open transports on it, or a filter change).
    bool needsrefresh() const { return m_needsrefresh.load(); }
    void setneedsrefresh() { m_needsrefresh.store(true); }

  private:
    void run();

    HistFilter& m_filter;
    TransportSearch m_search;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<SearchJob> m_pending;
    std::optional<QString> m_pendingPath;
    uint64_t m_submitted = 0;
    uint64_t m_finished = 0;
    SearchPage m_page;
    std::atomic<bool> m_abandon{false};
    std::atomic<bool> m_needsrefresh{false};
    bool m_quit = false;
    std::thread m_thread;
};
