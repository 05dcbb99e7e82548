#pragma once

#include "apps/history/histfilter.h"
#include "shared/model/historyblockreader.h"
#include "shared/model/transport.h"
#include "shared/model/zvfahrt.h"

#include <QString>

#include <cstdint>
#include <functional>

// What one export takes from the window when it starts.
struct ExportParams {
    uint32_t tanfilter = 0;  // the TAN of a right-clicked row: its records always go out
    bool extractall = false; // every record, not only the last leg of each TAN
};

struct ExportScanOptions {
    // Records read at most in one step, so that a 10 ms timer keeps the window responsive.
    int stepRecords = 5002;
    // Links followed at most in one direction of a chain.
    int maxChainSteps = 10'000;
};

// The walk of an export over the history, one step at a time: with the filter on from the last N
// records, otherwise from the first; each record that the filter and the classification pass goes
// to the caller with its chain count filled in. The record at offset 0 is never a transport and
// is never read. It owns its readers, so it moves no other reader's position.
class ExportScan {
  public:
    using Sink = std::function<bool(const transport&)>;

    explicit ExportScan(const HistFilter& filter, ExportScanOptions options = {});

    // A fresh export: the history as its size tells now.
    void start(const QString& historyPath, const ExportParams& params);
    // One step; each exported record goes to sink, which returns false to end the export. True
    // when the export is complete (end of the history, the sink ended it, or abort()).
    bool step(const Sink& sink);
    void abort() { m_aborted = true; }

    // 0 to 100, computed in 64 bits.
    int progress() const;
    // Damaged records passed over, and chain walks cut at a bad link or the limit; both also
    // reported in "zelva.history.export".
    uint64_t skippedrecords() const { return m_blocks.skippedrecords(); }
    uint64_t cutchains() const { return m_cutChains; }

    // Whether the record goes out: every record with extract all, an arrived one, one not yet
    // finished, one of the TAN filter; of a finished TAN only its last record.
    bool classify(const transport& r);

  private:
    bool readAt(uint32_t offset, transport& record);
    void report();

    const HistFilter& m_filter;
    ExportScanOptions m_options;
    ExportParams m_params;
    histfilterrecord m_filterRecord{};
    bool m_filtered = false;
    TZVFahrt m_reader;
    HistoryBlockReader m_blocks;
    int64_t m_resume = 0;
    int64_t m_last = 0;
    bool m_ended = false;
    bool m_aborted = false;
    uint64_t m_cutChains = 0;
};
