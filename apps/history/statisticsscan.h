#pragma once

#include "apps/history/histfilter.h"
#include "apps/history/statisticsresults.h"
#include "apps/history/statisticsslots.h"
#include "shared/model/historyblockreader.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <unordered_map>

struct StatisticsOptions {
    // Records per transfer; the scan reads the history in blocks, not one record per call.
    int64_t blockRecords = HistoryBlockReader::defaultBlockRecords;
};

// One statistics job without a thread: it reads the history through a reader of its own, keeps
// the arrived transports that match the filter and took less than 15 days, and counts them in
// the time histograms and the sender x receiver matrix. With the filter off the whole history is
// scanned, with it on the last N records; the record at offset 0 is never a transport.
class StatisticsScan {
  public:
    explicit StatisticsScan(HistFilter& filter, StatisticsOptions options = {});

    void openhistory(const QString& path);
    const QString& path() const { return m_reader.path(); }

    // Clears the results and runs one job over the records the history holds now. stop is looked
    // at after every record; the results gathered until then stand as the job's.
    void runjob(MatrixKeys mode, const std::atomic<bool>& stop);

    const StatisticsResults& results() const { return m_results; }
    const StatisticsMatrix& matrix() const { return m_matrix; }
    int progress() const { return m_progress.load(); }

    // Losses of all jobs so far, each also reported in "zelva.history.statistics": damaged
    // records passed over, transports whose time 1 is no date, and pairs that found no room for
    // a new key in the matrix.
    uint64_t skippedrecords() const { return m_reader.skippedrecords(); }
    uint64_t baddates() const { return m_badDates; }
    uint64_t droppedpairs() const { return m_droppedPairs; }

  private:
    void count(const transport& r, MatrixKeys mode);
    void addpair(const transport& r, MatrixKeys mode);
    int keyindex(int32_t key);

    HistFilter& m_filter;
    HistoryBlockReader m_reader;
    histfilterrecord m_snapshot{};
    StatisticsResults m_results;
    StatisticsMatrix m_matrix;
    // Key to index, so that a pair costs two look-ups whatever the number of keys.
    std::unordered_map<int32_t, int> m_keys;
    StatisticsSlotCache m_slots;
    std::atomic<int> m_progress{0};
    uint64_t m_badDates = 0;
    uint64_t m_droppedPairs = 0;
};
