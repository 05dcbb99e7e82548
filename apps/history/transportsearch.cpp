/*
 * Fills pages of transport records, with or without a filter. runjob calls fillpage, again after a
 * pause when a read failed; fillpage first brings the count and, with a filter, the index up to
 * date, then walks positions from the start and keeps the records classifyrecord shows. Positions
 * count from 1 and positiontooffset turns them into file offsets, so buildindex must have run
 * before. The index stays between jobs and grows by the appended records; a change of filter or
 * path starts it afresh.
 */
#include "apps/history/transportsearch.h"

#include "apps/history/chaincount.h"

#include <QLoggingCategory>
#include <QScopeGuard>

#include <algorithm>
#include <thread>

namespace {

Q_LOGGING_CATEGORY(viewerCategory, "zelva.history.viewer")

constexpr int64_t recordSize = sizeof(transport);

bool onGrid(uint32_t offset) { return offset % recordSize == 0; }

} // namespace

TransportSearch::TransportSearch(HistFilter& filter, SearchOptions options)
    : m_filter(filter), m_options(options), m_reader(FahrtOptions::readOnly()),
      m_blocks(options.blockRecords) {}

void TransportSearch::openhistory(const QString& path) {
    if (path == m_path)
        return;
    m_path = path;
    m_reader.init(path);
    m_blocks.open(path);
    // The indexed offsets and m_resume belong to the previous history, so the next index pass must
    // start afresh.
    m_indexValid = false;
}

int64_t TransportSearch::wholeSize() {
    const int64_t size = m_blocks.filesize();
    // Rounding down leaves out a newest record still partly written, and a negative size counts as
    // an empty history.
    return size < 0 ? 0 : size / recordSize * recordSize;
}

uint32_t TransportSearch::historycount() {
    const int64_t records = wholeSize() / recordSize;
    // The record at offset 0 is not a transport: 5 whole records give a count of 4, a single one
    // gives 0.
    return records < 2 ? 0 : static_cast<uint32_t>(std::min<int64_t>(records - 1, UINT32_MAX));
}

bool TransportSearch::buildindex(bool filtered, const std::atomic<bool>& stop) {
    m_filtered = filtered;
    const uint32_t total = historycount();
    if (!filtered || total == 0) {
        m_count = filtered ? 0 : total;
        if (filtered)
            m_index.assign(1, 0);
        return false;
    }
    const int64_t last = std::min(static_cast<int64_t>(total) * recordSize, largestRecordOffset);
    const uint64_t skippedBefore = m_blocks.skippedrecords();
    bool rebuilt = false;
    for (;;) {
        uint64_t generation = 0;
        // Filter and generation are taken together, so one pass tests its records with one filter,
        // and a later generation shows that the index is out of date.
        const histfilterrecord filter = m_filter.snapshot(&generation);
        // A history cut back under the index (a repair or a new file) is indexed afresh too.
        if (m_filter.changed() || !m_indexValid || generation != m_indexGeneration ||
            m_resume > last + recordSize) {
            const int64_t n = std::max<int64_t>(filterLastCount(filter), 0);
            m_resume = std::max<int64_t>(recordSize, last - n * recordSize);
            m_index.assign(1, 0);
            m_indexGeneration = generation;
            m_indexValid = true;
            rebuilt = true;
            // A change made from now on is seen by the next job.
            m_filter.setchanged(false);
        }
        m_indexing.store(true);
        // Without a rebuild this is where the last pass ended, so just the records after it are
        // read.
        const int64_t from = m_resume;
        // The pass ends at the last whole record the size showed: what is appended meanwhile, and
        // a newest record still in writing, wait for the next job.
        if (m_resume <= last &&
            m_blocks.start(HistoryOffset{static_cast<uint32_t>(m_resume)},
                           HistoryOffset{static_cast<uint32_t>(last)}) == ZvResult::Done) {
            const int64_t span = last - from + recordSize;
            // Progress once a block, counted down rather than divided for every record.
            const int64_t progressStep = std::max<int64_t>(m_options.blockRecords, 1);
            int64_t untilProgress = progressStep;
            transport r;
            while (!stop.load(std::memory_order_relaxed) && m_blocks.next(r) == ZvResult::Done) {
                // Entry 0 is a placeholder, hence <=: a capacity of 3 admits pushes at sizes 1 to
                // 3 and ends with 3 offsets. Matches beyond that are passed over, yet the pass
                // runs on.
                if (::matchfilter(filter, r) && m_index.size() <= m_options.indexCapacity)
                    m_index.push_back(r.ownoffset);
                if (--untilProgress == 0) {
                    untilProgress = progressStep;
                    m_progress.store(static_cast<int>(
                        std::min<int64_t>((m_blocks.position() - from) * 100 / span, 100)));
                }
            }
            // Also set after a stop, so the next job with this filter goes on here instead of
            // reading the same records again.
            m_resume = m_blocks.position();
            m_progress.store(
                static_cast<int>(std::min<int64_t>((m_resume - from) * 100 / span, 100)));
        }
        m_indexing.store(false);
        // A filter changed during the build: build again with the new one.
        if (!stop.load() && m_filter.generation() != m_indexGeneration)
            continue;
        break;
    }
    if (m_blocks.skippedrecords() != skippedBefore)
        qCWarning(viewerCategory).noquote()
            << QStringLiteral("%1: %2 damaged record(s) left out of the filter index, %3 in all")
                   .arg(m_path)
                   .arg(m_blocks.skippedrecords() - skippedBefore)
                   .arg(m_blocks.skippedrecords());
    m_count = static_cast<uint32_t>(m_index.size() - 1);
    return rebuilt;
}

uint32_t TransportSearch::positiontooffset(uint32_t pos) const {
    const uint32_t p = std::min(pos, m_count);
    if (m_filtered)
        return m_index[p];
    return static_cast<uint32_t>(static_cast<int64_t>(p) * recordSize);
}

ZvResult TransportSearch::readAt(uint32_t offset, transport& record) {
    if (offset == 0 || !onGrid(offset))
        return ZvResult::Refused;
    return m_reader.readfahrt(record, FahrtReadMode::AtOffset, HistoryOffset{offset});
}

// Decides from the record's own fields first and reads its neighbours in the chain just when these
// leave it open, so the order of the tests matters. final marks a record whose row needs no
// refresh. Of two linked closed records that get as far as the neighbour tests, the one that ended
// last shows.
uint8_t TransportSearch::classifyrecord(const transport& r, const SearchJob& job) {
    if (job.extractall)
        return shown;
    if (r.flags & transportFlagArrivalMail)
        return shown | final;
    if (!(r.flags & transportFlagClosed))
        return shown;
    if (r.tan == job.tan)
        return shown;
    if (r.error >= 0)
        return shown | final;
    if (r.nextlink != 0) {
        transport next;
        // A link off the grid or backwards is a broken chain: the record shows.
        if (!onGrid(r.nextlink) || r.nextlink <= r.ownoffset ||
            readAt(r.nextlink, next) != ZvResult::Done)
            return shown;
        // A tie hides the earlier record here, while the test against the previous one is strict:
        // of two that end at the same moment the later shows.
        if (next.endtime >= r.endtime)
            return hidden;
        if (next.nextlink != 0 || !(next.flags & transportFlagClosed))
            return hidden;
    }
    // The first record of a TAN names itself as its previous one.
    if (r.prevlink != 0 && r.prevlink != r.ownoffset) {
        if (!onGrid(r.prevlink) || r.prevlink >= r.ownoffset)
            return shown;
        transport previous;
        // Unlike an unreadable next record, this is reported as an error, so that runjob can make
        // the page again.
        if (readAt(r.prevlink, previous) != ZvResult::Done)
            return error;
        if (previous.endtime > r.endtime)
            return hidden;
        if (!(previous.flags & transportFlagClosed))
            return hidden;
    }
    return shown;
}

bool TransportSearch::fillpage(SearchJob& job, SearchPage& page, const std::atomic<bool>& stop,
                               bool& errors) {
    page = SearchPage{};
    errors = false;
    const int n = std::min<int>(job.rows, maxPageRows);
    uint32_t pos = std::max<uint32_t>(job.start, 1);
    const bool filtered = m_filter.active();
    const bool rebuilt = buildindex(filtered, stop);
    page.count = m_count;
    if (stop.load())
        return false;
    // A rebuilt index numbers its records anew, so the old start position means nothing now and
    // the page begins at the newest match.
    if (filtered && rebuilt && job.anchor == 0)
        pos = m_count;
    if (n == 0 || m_count == 0)
        return true;
    pos = std::min(pos, m_count);
    const int anchor = std::min<int>(job.anchor, n);
    // Row and position move in the same direction, which keeps the page in file order. With 5
    // rows, anchor 3, start 100 and no record hidden, 100 goes to row 3, 99 and 98 to rows 2 and
    // 1, then 101 and 102 to rows 4 and 5.
    int slot = anchor != 0 ? anchor : (job.forward ? 1 : n);
    int step = anchor != 0 || !job.forward ? -1 : 1;
    // One more than the rows filled, so the page is full once placed exceeds n.
    int placed = 1;
    for (;;) {
        if (stop.load())
            return false;
        transport record;
        const ZvResult read = readAt(positiontooffset(pos), record);
        if (read == ZvResult::NoMore)
            break;
        if (read != ZvResult::Done) {
            errors = true;
            break;
        }
        const uint8_t c = classifyrecord(record, job);
        if (c & shown) {
            if (countchain(m_reader, record, m_options.maxChainSteps))
                ++m_cutChains;
            page.records[static_cast<size_t>(slot)] = record;
            page.positions[static_cast<size_t>(slot)] = pos;
            slot += step;
            ++placed;
            if (!(c & final))
                page.needsrefresh = true;
            if (placed > n)
                break;
        }
        if (c & error)
            errors = true;
        pos = step > 0 ? pos + 1 : pos - 1;
        if (anchor != 0) {
            if (step < 0 && (slot == 0 || pos == 0)) {
                slot = anchor + 1;
                // Continues after the record really in the anchor row, which is an older one if
                // the start record was hidden.
                pos = page.positions[static_cast<size_t>(anchor)] + 1;
                step = 1;
                if (slot > n)
                    break;
            }
            if (step > 0 && pos > m_count) {
                // Two or more rows would stay empty: the page is made again from the newest end.
                if (placed < n) {
                    // With anchor 0 the repeated call cannot come back to this branch, so it goes
                    // one level deep. job is a reference, so a retry in runjob starts from the
                    // newest end too.
                    job.anchor = 0;
                    job.forward = false;
                    job.start = m_count;
                    return fillpage(job, page, stop, errors);
                }
                break;
            }
        } else if (pos == 0 || pos > m_count) {
            break;
        }
        if (errors)
            break;
    }
    return true;
}

SearchPage TransportSearch::runjob(SearchJob job, const std::atomic<bool>& stop) {
    const uint64_t cutBefore = m_cutChains;
    // However the job ends, the chains it had to cut are reported once.
    const auto reportCuts = qScopeGuard([&] {
        if (m_cutChains != cutBefore)
            qCWarning(viewerCategory).noquote()
                << QStringLiteral("%1: %2 transport chain(s) cut at a broken link, %3 in all")
                       .arg(m_path)
                       .arg(m_cutChains - cutBefore)
                       .arg(m_cutChains);
    });
    SearchPage page;
    for (int attempt = 0;; ++attempt) {
        bool errors = false;
        if (!fillpage(job, page, stop, errors))
            return page;
        // maxRestarts = 2 allows three attempts; the page of the last one stands even with errors.
        if (!errors || attempt >= m_options.maxRestarts)
            break;
        std::this_thread::sleep_for(m_options.restartPause);
    }
    m_progress.store(100);
    compactpage(page, std::min<int>(job.rows, maxPageRows));
    page.complete = true;
    return page;
}

void TransportSearch::compactpage(SearchPage& page, int rows) {
    // A page filled upwards with too few records leaves its gap at the top: with 5 rows, records
    // in rows 4 and 5 move to 1 and 2, and rows 3 to 5 are cleared. A filled row 1 means there is
    // no such gap.
    if (page.records[1].ownoffset != 0)
        return;
    int to = 1;
    for (int from = 2; from <= rows; ++from) {
        if (page.records[static_cast<size_t>(from)].ownoffset == 0)
            continue;
        page.records[static_cast<size_t>(to)] = page.records[static_cast<size_t>(from)];
        page.positions[static_cast<size_t>(to)] = page.positions[static_cast<size_t>(from)];
        ++to;
    }
    for (; to <= rows; ++to) {
        page.records[static_cast<size_t>(to)] = transport{};
        page.positions[static_cast<size_t>(to)] = 0;
    }
}
