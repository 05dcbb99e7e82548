#include "apps/history/statisticsscan.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(statisticsCategory, "zelva.history.statistics")

constexpr int64_t recordSize = sizeof(transport);

} // namespace

StatisticsScan::StatisticsScan(HistFilter& filter, StatisticsOptions options)
    : m_filter(filter), m_reader(options.blockRecords) {}

void StatisticsScan::openhistory(const QString& path) { m_reader.open(path); }

void StatisticsScan::runjob(MatrixKeys mode, const std::atomic<bool>& stop) {
    m_progress.store(0);
    m_results = StatisticsResults{};
    std::fill(m_matrix.cells.begin(), m_matrix.cells.end(), 0);
    m_matrix.keycount = 0;
    m_keys.clear();
    m_snapshot = m_filter.snapshot();

    const int64_t size = std::max<int64_t>(m_reader.filesize(), 0);
    // The last whole record; a record still in writing beyond it waits for the next job.
    const int64_t last = std::min(size < 2 * recordSize ? 0 : (size / recordSize - 1) * recordSize,
                                  largestRecordOffset);
    if (last == 0) {
        m_progress.store(100);
        return;
    }
    int64_t start = recordSize;
    if (m_snapshot.active) {
        // N comes from a file any program may write: negative counts as none, and the product
        // is taken in 64 bits so that no N can wrap it round.
        const int64_t n = std::max<int64_t>(filterLastCount(m_snapshot), 0);
        start = std::max(recordSize, last - std::min(n, last / recordSize) * recordSize);
    }

    const uint64_t skippedBefore = m_reader.skippedrecords();
    const uint64_t badDatesBefore = m_badDates;
    const uint64_t droppedBefore = m_droppedPairs;
    bool stopped = false;
    transport r{};
    // A failed read ends the job; what was counted so far is its result.
    m_reader.start(HistoryOffset{static_cast<uint32_t>(start)},
                   HistoryOffset{static_cast<uint32_t>(last)});
    while (!stopped && m_reader.next(r) == ZvResult::Done) {
        m_progress.store(static_cast<int>(int64_t{r.ownoffset} * 100 / last),
                         std::memory_order_relaxed);
        count(r, mode);
        stopped = stop.load(std::memory_order_relaxed);
    }
    if (!stopped)
        m_progress.store(100);
    if (m_reader.skippedrecords() != skippedBefore)
        qCWarning(statisticsCategory).noquote()
            << QStringLiteral("%1: %2 damaged record(s) left out of the statistics")
                   .arg(path())
                   .arg(m_reader.skippedrecords() - skippedBefore);
    if (m_badDates != badDatesBefore)
        qCWarning(statisticsCategory).noquote()
            << QStringLiteral("%1: %2 transport(s) without a valid time 1 left out")
                   .arg(path())
                   .arg(m_badDates - badDatesBefore);
    if (m_droppedPairs != droppedBefore)
        qCWarning(statisticsCategory).noquote()
            << QStringLiteral("%1: %2 transport(s) left out of the cross table, no room for "
                              "more than %3 keys")
                   .arg(path())
                   .arg(m_droppedPairs - droppedBefore)
                   .arg(statistics::maxKeys);
}

void StatisticsScan::count(const transport& r, MatrixKeys mode) {
    if (!(r.flags & transportFlagArrivalMail) || !::matchfilter(m_snapshot, r))
        return;
    double d = r.endtime - r.starttime;
    if (d < 0)
        d = 0;
    // The comparison is false for a duration that is no number, which leaves it out as well.
    if (!(d < statistics::maxDuration))
        return;
    const std::optional<StatisticsSlots> slots = m_slots.slotsof(r.starttime);
    if (!slots) {
        ++m_badDates;
        return;
    }
    for (const int slot : {slots->hour, slots->weekday, slots->week, slots->month, slots->day}) {
        ++m_results.counts[static_cast<size_t>(slot)];
        m_results.sums[static_cast<size_t>(slot)] += d;
    }
    ++m_results.totalcount;
    m_results.totalduration += d;
    addpair(r, mode);
}

int StatisticsScan::keyindex(int32_t key) {
    const auto found = m_keys.find(key);
    if (found != m_keys.end())
        return found->second;
    const int k = ++m_matrix.keycount;
    m_matrix.cell(statistics::keyRow, k) = key;
    m_keys.emplace(key, k);
    return k;
}

void StatisticsScan::addpair(const transport& r, MatrixKeys mode) {
    const bool stations = mode == MatrixKeys::Stations;
    const int32_t sender = stations ? int32_t{r.reportdev} : static_cast<int32_t>(r.dest[0]);
    const int32_t receiver = stations ? int32_t{r.reportword} : static_cast<int32_t>(r.dest[3]);
    // A full key table still counts the pairs of keys it holds; only a pair that would need a
    // key beyond the last one is left out.
    int fresh = m_keys.contains(sender) ? 0 : 1;
    if (receiver != sender && !m_keys.contains(receiver))
        ++fresh;
    if (m_matrix.keycount + fresh > statistics::maxKeys) {
        ++m_droppedPairs;
        return;
    }
    const int k = keyindex(sender);
    ++m_matrix.cell(k, 0);
    const int j = keyindex(receiver);
    ++m_matrix.cell(0, j);
    ++m_matrix.cell(k, j);
    ++m_matrix.cell(0, 0);
}
