#include "apps/history/exportscan.h"

#include "apps/history/searchjob.h"

#include <QLoggingCategory>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(exportCategory, "zelva.history.export")

constexpr int64_t recordSize = sizeof(transport);

FahrtOptions readerOptions() {
    FahrtOptions options;
    // The export only reads: no TAN index, and no pause when an offset is not written yet.
    options.indexAtInit = false;
    options.tanIndexSize = 1;
    options.notYetPause = std::chrono::milliseconds{0};
    return options;
}

bool onGrid(uint32_t offset) { return offset != 0 && offset % recordSize == 0; }

} // namespace

ExportScan::ExportScan(const HistFilter& filter, ExportScanOptions options)
    : m_filter(filter), m_options(options), m_reader(readerOptions()) {}

void ExportScan::start(const QString& historyPath, const ExportParams& params) {
    m_params = params;
    m_aborted = false;
    m_reader.init(historyPath);
    m_blocks.close();
    m_last = 0;
    if (m_blocks.open(historyPath, RecordFile::Access::ReadOnly)) {
        const int64_t size = m_blocks.size();
        m_last = size < 2 * recordSize ? 0 : (size / recordSize - 1) * recordSize;
    }
    m_filterRecord = m_filter.snapshot();
    m_filtered = m_filter.active();
    m_resume = recordSize;
    if (m_filtered) {
        const int64_t n = std::max<int64_t>(filterLastCount(m_filterRecord), 0);
        m_resume = std::max(recordSize, m_last - n * recordSize);
    }
    m_block.resize(static_cast<size_t>(std::max(m_options.stepRecords, 1)));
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

void ExportScan::countchain(transport& r) {
    int chain = 1;
    bool arrived = (r.flags & transportFlagArrivalMail) != 0;
    bool cut = false;
    transport x = r;
    for (int steps = 0; x.prevlink != x.ownoffset && x.prevlink != 0; ++steps) {
        transport previous;
        if (steps >= m_options.maxChainSteps || x.prevlink >= x.ownoffset ||
            !readAt(x.prevlink, previous)) {
            cut = true;
            break;
        }
        x = previous;
        ++chain;
        arrived |= (x.flags & transportFlagArrivalMail) != 0;
    }
    x = r;
    for (int steps = 0; x.nextlink != 0; ++steps) {
        transport next;
        if (steps >= m_options.maxChainSteps || x.nextlink <= x.ownoffset ||
            !readAt(x.nextlink, next)) {
            cut = true;
            break;
        }
        x = next;
        ++chain;
        arrived |= (x.flags & transportFlagArrivalMail) != 0;
    }
    if (cut)
        ++m_cutChains;
    r.chaincount = static_cast<int16_t>(static_cast<uint16_t>(std::min(chain, 65535)));
    if (arrived)
        r.flags |= transportChainArrived;
}

bool ExportScan::step(const Sink& sink) {
    const uint64_t skippedBefore = m_skipped;
    const uint64_t cutBefore = m_cutChains;
    bool complete = m_aborted || m_resume > m_last;
    if (!complete) {
        const int64_t want = std::min<int64_t>(static_cast<int64_t>(m_block.size()),
                                               (m_last - m_resume) / recordSize + 1);
        const int64_t got =
            std::max<int64_t>(m_blocks.readAt(m_resume, m_block.data(), want * recordSize), 0) /
            recordSize;
        for (int64_t i = 0; i < got && !complete; ++i) {
            transport r = m_block[static_cast<size_t>(i)];
            const int64_t at = m_resume;
            m_resume += recordSize;
            if (r.ownoffset != at) {
                ++m_skipped;
                continue;
            }
            if (!::matchfilter(m_filterRecord, r) || !classify(r))
                continue;
            countchain(r);
            if (!sink(r))
                complete = true;
        }
        if (got < want)
            complete = true;
    }
    if (m_skipped != skippedBefore || m_cutChains != cutBefore)
        report();
    if (m_resume > m_last || m_aborted)
        complete = true;
    return complete;
}

void ExportScan::report() {
    qCWarning(exportCategory).noquote()
        << QStringLiteral("%1: %2 damaged record(s) left out, %3 chain(s) cut at a broken link")
               .arg(m_reader.path())
               .arg(m_skipped)
               .arg(m_cutChains);
}
