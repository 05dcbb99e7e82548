#pragma once

#include "apps/history/histfilter.h"
#include "apps/history/searchjob.h"
#include "shared/model/historyblockreader.h"
#include "shared/model/zvfahrt.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

struct SearchOptions {
    // A failed read restarts a page job at most this often, after this pause.
    int maxRestarts = 3;
    std::chrono::milliseconds restartPause{20};
    // Records per transfer while the index is built.
    int64_t blockRecords = HistoryBlockReader::defaultBlockRecords;
    // Matches the index holds at most.
    uint32_t indexCapacity = 9'999'999;
    // Links followed at most in one direction of a chain.
    int maxChainSteps = 10'000;
};

// The search behind the transport grid, without a thread: pages of the history, whole or through
// the filter, each TAN chain collapsed to one row. It owns its readers, so its positions never
// move another consumer's. With the filter on, search position p is the p-th match of an index of
// file offsets; with it off, the record at p × 108. The record at offset 0 is never a transport.
class TransportSearch {
  public:
    explicit TransportSearch(HistFilter& filter, SearchOptions options = {});

    // The history read from now on; the viewer never writes it and builds no TAN index of it.
    void openhistory(const QString& path);
    const QString& path() const { return m_path; }

    // Fills one page. stop is looked at between records; when it is set the page comes back
    // incomplete.
    SearchPage runjob(SearchJob job, const std::atomic<bool>& stop);

    // Brings the index up to date when the filter is on (a changed filter rebuilds it from the
    // last N records, an unchanged one reads only what was appended) and sets count. True when it
    // was rebuilt.
    bool buildindex(bool filtered, const std::atomic<bool>& stop);
    // Records of the history as its size tells now, whole records only, without offset 0.
    uint32_t historycount();
    uint32_t count() const { return m_count; }
    const std::vector<uint32_t>& index() const { return m_index; }
    // Where the next extension of the index starts reading.
    int64_t resumeoffset() const { return m_resume; }

    int progress() const { return m_progress.load(); }
    bool indexing() const { return m_indexing.load(); }
    // Damaged records passed over by the index, and chain walks cut at a bad link or the limit;
    // both also reported in "zelva.history.viewer".
    uint64_t skippedrecords() const { return m_blocks.skippedrecords(); }
    uint64_t cutchains() const { return m_cutChains; }

  private:
    enum Class : uint8_t { hidden = 1, shown = 2, error = 4, final = 8 };

    uint8_t classifyrecord(const transport& r, const SearchJob& job);
    uint32_t positiontooffset(uint32_t pos) const;
    ZvResult readAt(uint32_t offset, transport& record);
    bool fillpage(SearchJob& job, SearchPage& page, const std::atomic<bool>& stop, bool& errors);
    static void compactpage(SearchPage& page, int rows);
    int64_t wholeSize();

    HistFilter& m_filter;
    SearchOptions m_options;
    QString m_path;
    TZVFahrt m_reader;
    HistoryBlockReader m_blocks;
    std::vector<uint32_t> m_index{0};
    uint64_t m_indexGeneration = 0;
    bool m_indexValid = false;
    int64_t m_resume = 0;
    uint32_t m_count = 0;
    bool m_filtered = false;
    std::atomic<int> m_progress{100};
    std::atomic<bool> m_indexing{false};
    uint64_t m_cutChains = 0;
};
