#pragma once

#include "apps/history/statisticsscan.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// The worker behind the cross table and the time statistics: each window owns one. It rests
// until resume() hands it a job, runs that job through its own reader and rests again with the
// done flag set; the window polls progress() and suspended() and copies the results only once
// the thread rests. stop() ends a running job after the current record; every job clears the
// flag at its start, so a stop given while the thread rests never cuts the next job short.
class Statistik {
  public:
    explicit Statistik(HistFilter& filter, StatisticsOptions options = {});
    ~Statistik();
    Statistik(const Statistik&) = delete;
    Statistik& operator=(const Statistik&) = delete;

    // The history file and the matrix keys of the next job; both wait while a job runs.
    void openhistory(const QString& path);
    void setmode(MatrixKeys mode);
    // Starts one job; does nothing while one runs. False when it did nothing.
    bool resume();
    void stop() { m_stop.store(true); }

    int progress() const { return m_scan.progress(); }
    bool isdone() const { return m_done.load(); }
    bool suspended() const;
    // Copies of the results of the last finished job; a running job publishes its results only
    // when it ends, so a copy taken meanwhile is the previous job's, never a half-counted one.
    StatisticsResults getresults() const;
    StatisticsMatrix getmatrix() const;
    // The scan and its loss counters; only while the thread rests.
    const StatisticsScan& scan() const { return m_scan; }

  private:
    void run();

    StatisticsScan m_scan;
    StatisticsResults m_results;
    StatisticsMatrix m_matrix;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QString m_path;
    MatrixKeys m_mode = MatrixKeys::Destinations;
    bool m_pending = false;
    bool m_running = false;
    bool m_quit = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};
