/*
 * Runs statistics jobs one at a time on a thread of its own. resume() marks a job as pending and
 * wakes run(), which takes over path and mode under the mutex, scans without it and publishes the
 * results under it again.
 */
#include "apps/history/statistics.h"

// The thread is declared as the last member, so the mutex and flags that run() uses exist before
// it starts.
Statistik::Statistik(HistFilter& filter, StatisticsOptions options)
    : m_scan(filter, options), m_thread([this] { run(); }) {}

Statistik::~Statistik() {
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    // Cuts a running job short, so that join() does not wait for the whole history.
    m_stop.store(true);
    m_wake.notify_all();
    m_thread.join();
}

void Statistik::openhistory(const QString& path) {
    const std::lock_guard lock(m_mutex);
    m_path = path;
}

void Statistik::setmode(MatrixKeys mode) {
    const std::lock_guard lock(m_mutex);
    m_mode = mode;
}

bool Statistik::resume() {
    {
        const std::lock_guard lock(m_mutex);
        if (m_running || m_pending)
            return false;
        m_pending = true;
        m_done.store(false);
    }
    m_wake.notify_all();
    return true;
}

bool Statistik::suspended() const {
    const std::lock_guard lock(m_mutex);
    return !m_running && !m_pending;
}

StatisticsResults Statistik::getresults() const {
    const std::lock_guard lock(m_mutex);
    return m_results;
}

StatisticsMatrix Statistik::getmatrix() const {
    const std::lock_guard lock(m_mutex);
    return m_matrix;
}

void Statistik::run() {
    for (;;) {
        MatrixKeys mode;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_pending; });
            if (m_quit)
                return;
            m_pending = false;
            m_running = true;
            mode = m_mode;
            m_scan.openhistory(m_path);
            m_stop.store(false);
        }
        // The mutex is free during the scan, so the window can go on calling suspended() and the
        // getters.
        m_scan.runjob(mode, m_stop);
        const std::lock_guard lock(m_mutex);
        m_results = m_scan.results();
        m_matrix = m_scan.matrix();
        m_running = false;
        m_done.store(true);
    }
}
