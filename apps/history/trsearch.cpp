/*
 * Runs history searches on one worker thread and publishes finished pages under a mutex. submit
 * stores a job and run takes it, searches without holding the lock and keeps the page only if no
 * newer job has come. Jobs are numbered, so suspended just compares two counters.
 */
#include "apps/history/trsearch.h"

// m_thread is declared last, so the other members exist before run starts.
TrSearch::TrSearch(HistFilter& filter, SearchOptions options)
    : m_filter(filter), m_search(filter, options), m_thread([this] { run(); }) {}

TrSearch::~TrSearch() {
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    // Set after m_quit: a worker already searching stops early, one still waiting sees m_quit
    // first.
    m_abandon.store(true);
    m_wake.notify_all();
    m_thread.join();
}

void TrSearch::openhistory(const QString& path) {
    const std::lock_guard lock(m_mutex);
    m_pendingPath = path;
}

void TrSearch::submit(const SearchJob& job) {
    {
        const std::lock_guard lock(m_mutex);
        m_pending = job;
        ++m_submitted;
    }
    m_abandon.store(true);
    m_wake.notify_all();
}

bool TrSearch::suspended() const {
    const std::lock_guard lock(m_mutex);
    return m_finished == m_submitted;
}

int TrSearch::progress() const { return m_search.progress(); }

bool TrSearch::indexing() const { return m_search.indexing(); }

SearchPage TrSearch::page() const {
    const std::lock_guard lock(m_mutex);
    return m_page;
}

void TrSearch::run() {
    for (;;) {
        SearchJob job;
        uint64_t number = 0;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_pending.has_value(); });
            if (m_quit)
                return;
            job = *m_pending;
            m_pending.reset();
            number = m_submitted;
            if (m_pendingPath) {
                m_search.openhistory(*m_pendingPath);
                m_pendingPath.reset();
            }
            m_abandon.store(false);
        }
        SearchPage page = m_search.runjob(job, m_abandon);
        const std::lock_guard lock(m_mutex);
        // If job 2 comes while 1 runs, 1 != 2 drops the page.
        if (!page.complete || number != m_submitted)
            continue;
        m_page = page;
        m_finished = number;
        m_needsrefresh.store(page.needsrefresh);
    }
}
