/*
 * Walks a fixed stretch of the history file in small steps and hands each record that passes the
 * filter and the chain rules to a sink. Two readers work side by side: m_blocks runs through the
 * records in order, while m_reader jumps to linked ones, so following a chain does not move the
 * walk. start fixes the range and the filter, and step is then repeated until it returns true.
 */
#include "apps/history/exportscan.h"

#include "apps/history/chaincount.h"

#include <QLoggingCategory>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(exportCategory, "zelva.history.export")

constexpr int64_t recordSize = sizeof(transport);

bool onGrid(uint32_t offset) { return offset != 0 && offset % recordSize == 0; }

} // namespace

ExportScan::ExportScan(const HistFilter& filter, ExportScanOptions options)
    : m_filter(filter), m_options(options), m_reader(FahrtOptions::readOnly()),
      m_blocks(std::max(options.stepRecords, 1)) {}

void ExportScan::start(const QString& historyPath, const ExportParams& params) {
    m_params = params;
    m_aborted = false;
    m_reader.init(historyPath);
    m_blocks.open(historyPath);
    const int64_t size = m_blocks.filesize();
    // Offset of the last whole record: a file of 10 records, with or without a partial one behind,
    // gives 9 record sizes. With fewer than two records only offset 0 is left, and 0 means nothing
    // to export.
    m_last = size < 2 * recordSize
                 ? 0
                 : std::min((size / recordSize - 1) * recordSize, largestRecordOffset);
    m_filterRecord = m_filter.snapshot();
    m_filtered = m_filter.active();
    m_resume = recordSize;
    if (m_filtered) {
        const int64_t n = std::max<int64_t>(filterLastCount(m_filterRecord), 0);
        // With the last record at 9 sizes and a count of 3 the walk starts at 6 sizes; a count
        // beyond the file starts at the first record.
        m_resume = std::max(recordSize, m_last - n * recordSize);
    }
    // The export covers the history as its size tells now; appends wait for the next export.
    m_ended = m_last == 0 ||
              m_blocks.start(HistoryOffset{static_cast<uint32_t>(m_resume)},
                             HistoryOffset{static_cast<uint32_t>(m_last)}) != ZvResult::Done;
}

int ExportScan::progress() const {
    if (m_last <= 0)
        return 100;
    return static_cast<int>(std::clamp<int64_t>(m_resume * 100 / m_last, 0, 100));
}

bool ExportScan::readAt(uint32_t offset, transport& record) {
    return onGrid(offset) && m_reader.readfahrt(record, FahrtReadMode::AtOffset,
                                                HistoryOffset{offset}) == ZvResult::Done;
}

// Records wanted in any case return first, without a read; only closed ones without arrival are
// judged by their neighbours.
bool ExportScan::classify(const transport& r) {
    if (m_params.extractall || (r.flags & transportFlagArrivalMail))
        return true;
    if (!(r.flags & transportFlagClosed) || r.tan == m_params.tanfilter)
        return true;
    // A chain that cannot be followed is shown by the grid, so the export keeps the record rather
    // than drop a transport it cannot judge.
    if (r.nextlink != 0) {
        transport next;
        if (!onGrid(r.nextlink) || r.nextlink <= r.ownoffset || !readAt(r.nextlink, next)) {
            ++m_cutChains;
            return true;
        }
        // A next record that ended later, or that has a successor itself, pushes this one out: end
        // 10.5 against 10.6 drops it.
        if (next.endtime > r.endtime || next.nextlink != 0)
            return false;
    }
    // The first record of a TAN names itself as its previous one.
    if (r.prevlink == 0 || r.prevlink == r.ownoffset)
        return true;
    transport previous;
    if (!onGrid(r.prevlink) || r.prevlink >= r.ownoffset || !readAt(r.prevlink, previous)) {
        ++m_cutChains;
        return true;
    }
    return previous.endtime <= r.endtime && (previous.flags & transportFlagClosed);
}

bool ExportScan::step(const Sink& sink) {
    const uint64_t skippedBefore = m_blocks.skippedrecords();
    const uint64_t cutBefore = m_cutChains;
    bool complete = m_aborted || m_ended;
    // The limit counts records read, not exported, so a step may end without calling the sink.
    for (int i = 0; i < m_options.stepRecords && !complete; ++i) {
        transport r;
        if (m_blocks.next(r) != ZvResult::Done) {
            m_ended = true;
            break;
        }
        if (!::matchfilter(m_filterRecord, r) || !classify(r))
            continue;
        if (countchain(m_reader, r, m_options.maxChainSteps))
            ++m_cutChains;
        // A refusal by the sink looks to the caller like a normal end, so the sink's owner has to
        // remember the failure itself.
        if (!sink(r))
            complete = true;
    }
    m_resume = m_blocks.position();
    // The logged counts are running totals, written only when this step changed one of them.
    if (m_blocks.skippedrecords() != skippedBefore || m_cutChains != cutBefore)
        report();
    return complete || m_ended || m_aborted || m_resume > m_last;
}

void ExportScan::report() {
    qCWarning(exportCategory).noquote()
        << QStringLiteral("%1: %2 damaged record(s) left out, %3 chain(s) cut at a broken link")
               .arg(m_reader.path())
               .arg(m_blocks.skippedrecords())
               .arg(m_cutChains);
}
