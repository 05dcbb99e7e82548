/*
 * Keeps a copy of a record file equal to its source at the same offsets. initialcopy compares
 * everything block by block and resets the positions; pass first cuts the copy to whole records,
 * then lets walk append and rewrite from m_resume on, and last lets sweep compare a slice before
 * m_resume. Both take the lock on the copy's path before they open a file. The buffers m_from
 * (history) and m_to (copy) are shared by initialcopy, walk and sweep and hold just the current
 * block.
 */
#include "shared/plant/historymirror.h"

#include "shared/plant/historylock.h"
#include "shared/plant/plantlog.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t recordSize = sizeof(transport);
// Records per transfer.
constexpr int64_t blockRecords = 600;

constexpr int64_t wholeRecords(int64_t bytes) { return bytes / recordSize * recordSize; }

bool sameBytes(const transport& a, const transport& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool carriesOffset(const transport& record, int64_t pos) { return record.ownoffset == pos; }

bool closed(const transport& record) {
    return (record.flags & (transportFlagClosed | transportFlagNotArrived)) != 0;
}

// The record a history of the plant link begins with stands for no transport; it holds back
// nothing.
bool isZeroRecord(const transport& record, int64_t pos) {
    static const transport zero{};
    return pos == 0 && sameBytes(record, zero);
}

} // namespace

HistoryMirror::HistoryMirror(const QString& historyPath, const QString& copyPath,
                             const MirrorOptions& options)
    : m_historyPath(historyPath), m_copyPath(copyPath), m_options(options),
      m_from(static_cast<size_t>(blockRecords)), m_to(static_cast<size_t>(blockRecords)) {}

// The history is opened first, so that without one no empty copy gets created. Files stay open
// between calls; later calls only check whether they were replaced.
HistoryMirror::Opened HistoryMirror::openFiles() {
    if (m_history.isOpen())
        m_history.reopenIfReplaced();
    else if (!m_history.open(m_historyPath, RecordFile::Access::ReadOnly))
        return QFileInfo::exists(m_historyPath) ? Opened::Failed : Opened::NoHistory;
    // A copy deleted by hand is made afresh and filled again from the resume position's start.
    if (m_copy.isOpen())
        m_copy.reopenIfReplaced();
    else if (!m_copy.open(m_copyPath, RecordFile::Access::Create))
        return Opened::Failed;
    return Opened::Both;
}

ZvResult HistoryMirror::failed(ZvResult result, const QString& why) {
    ++m_counts.failedpasses;
    qCWarning(lcPlant).noquote() << QStringLiteral("%1: %2; %3 pass(es) ended early in all")
                                        .arg(m_copyPath, why)
                                        .arg(m_counts.failedpasses);
    return result;
}

bool HistoryMirror::writeRecord(int64_t pos, const transport& record) {
    return m_copy.writeAt(pos, &record, recordSize);
}

ZvResult HistoryMirror::initialcopy() {
    const HistoryLock lock(m_copyPath, m_options.copyLockTimeoutMs);
    if (!lock.isLocked())
        return ZvResult::NotOpen;
    switch (openFiles()) {
    case Opened::NoHistory:
        return ZvResult::NoMore;
    case Opened::Failed:
        return ZvResult::NotOpen;
    case Opened::Both:
        break;
    }
    const int64_t historyEnd = wholeRecords(m_history.size());
    const int64_t copySize = m_copy.size();
    if (historyEnd < 0 || copySize < 0)
        return ZvResult::Refused;
    for (int64_t pos = 0; pos < historyEnd; pos += blockRecords * recordSize) {
        const int64_t bytes = std::min(blockRecords * recordSize, historyEnd - pos);
        if (m_history.readAt(pos, m_from.data(), bytes) != bytes)
            return ZvResult::Refused;
        // With 700 records in the copy, the second block finds 100 of its records held and the
        // third none. Behind the held part m_to has stale bytes, so a partly held block is written
        // without comparing.
        const int64_t held = std::clamp<int64_t>(copySize - pos, 0, bytes);
        if (held > 0 && m_copy.readAt(pos, m_to.data(), held) != held)
            return ZvResult::Refused;
        // Only what differs is written, so a copy that is current costs no write at all.
        if ((held < bytes || std::memcmp(m_from.data(), m_to.data(), bytes) != 0) &&
            !m_copy.writeAt(pos, m_from.data(), bytes))
            return ZvResult::Refused;
    }
    if (copySize > historyEnd && !m_copy.truncate(historyEnd))
        return ZvResult::Refused;
    // pass takes the larger of m_resume and its own start value, so an old position left here
    // would hide records from the recheck.
    m_resume = 0;
    m_firstPass = true;
    m_sweep = 0;
    return ZvResult::Done;
}

ZvResult HistoryMirror::pass() {
    ++m_counts.passes;
    const HistoryLock lock(m_copyPath, m_options.passLockTimeoutMs);
    if (!lock.isLocked())
        return failed(ZvResult::NotOpen, QStringLiteral("another copier holds the copy"));
    switch (openFiles()) {
    case Opened::NoHistory:
        return ZvResult::NoMore;
    case Opened::Failed:
        return failed(ZvResult::NotOpen,
                      QStringLiteral("the history or its copy cannot be opened"));
    case Opened::Both:
        break;
    }
    const int64_t historySize = m_history.size();
    const int64_t copySize = m_copy.size();
    if (historySize < 0 || copySize < 0)
        return failed(ZvResult::Refused, QStringLiteral("a file size cannot be read"));
    const int64_t historyEnd = wholeRecords(historySize);
    int64_t copyEnd = wholeRecords(copySize);
    // A torn record that a crash left at the end of the copy, or records the history no longer
    // holds since its start-up repair cut its end, go.
    if (historyEnd < copyEnd) {
        // Only this case counts as cut. A copy of 10.5 records beside a history of 12 is merely
        // rounded to 10 and truncated below.
        ++m_counts.cut;
        qCWarning(lcPlant).noquote()
            << QStringLiteral("%1: the history is shorter than its copy; copy cut to %2 bytes")
                   .arg(m_copyPath)
                   .arg(historyEnd);
        copyEnd = historyEnd;
    }
    if (copyEnd != copySize && !m_copy.truncate(copyEnd))
        return failed(ZvResult::Refused, QStringLiteral("the copy cannot be cut to whole records"));

    if (m_firstPass && copyEnd >= recordSize) {
        // With 5000 records in the copy and 1000 to recheck, the first pass starts at record 3999,
        // counted from 0; with 500 it starts at 0. A negative setting counts as 0.
        const int64_t recheck = int64_t{std::max(m_options.recheckRecords, 0)} * recordSize;
        m_resume = std::max(m_resume, std::max<int64_t>(copyEnd - recordSize - recheck, 0));
    }
    m_firstPass = false;
    // Nothing can be appended past the end of the copy.
    m_resume = std::min(m_resume, copyEnd);

    const ZvResult walked = walk(historyEnd, copyEnd);
    if (walked != ZvResult::Done)
        return walked;
    return sweep();
}

// Starts at or before copyEnd, and each record either lies before it or is appended exactly there,
// so the copy never gets a gap. m_to has valid data only for records the copy held when the block
// was read; appended ones never look at it.
ZvResult HistoryMirror::walk(int64_t historyEnd, int64_t& copyEnd) {
    // If records 10 and 11 are closed, 12 is open and 13 closed, m_resume stops at 11: the open
    // record ends the run for this pass, and the next pass begins at 11 and sees 12 again.
    bool allClosed = true;
    for (int64_t x = m_resume; x < historyEnd;) {
        const int64_t bytes = std::min(blockRecords * recordSize, historyEnd - x);
        const int64_t got = m_history.readAt(x, m_from.data(), bytes);
        if (got < 0)
            return failed(ZvResult::Refused, QStringLiteral("the history cannot be read"));
        // A short read is no failure here: its whole records are used and the loop continues
        // behind them.
        const int64_t count = got / recordSize;
        if (count == 0)
            return ZvResult::Done;
        const int64_t held = std::clamp<int64_t>(copyEnd - x, 0, count * recordSize);
        if (held > 0 && m_copy.readAt(x, m_to.data(), held) != held)
            return failed(ZvResult::Refused, QStringLiteral("the copy cannot be read"));
        for (int64_t i = 0; i < count; ++i) {
            const int64_t pos = x + i * recordSize;
            const transport& record = m_from[static_cast<size_t>(i)];
            const bool sound = carriesOffset(record, pos);
            // The last record may still be in writing: wait for it.
            if (!sound && pos + recordSize >= historyEnd)
                return ZvResult::Done;
            if (pos == copyEnd) {
                if (!writeRecord(pos, record))
                    return failed(ZvResult::Refused, QStringLiteral("a record cannot be appended"));
                copyEnd += recordSize;
                ++m_counts.appended;
                m_counts.damaged += sound ? 0 : 1;
            } else {
                const transport& held = m_to[static_cast<size_t>(i)];
                // A record the copy holds as closed is left to sweep even if it differs. The
                // offset check matters, since stray flag bits in a damaged record would otherwise
                // freeze it here.
                const bool heldClosed = carriesOffset(held, pos) && closed(held);
                if (!heldClosed && !sameBytes(record, held)) {
                    if (!writeRecord(pos, record))
                        return failed(ZvResult::Refused,
                                      QStringLiteral("a record cannot be rewritten"));
                    ++m_counts.rewritten;
                    m_counts.damaged += sound ? 0 : 1;
                }
            }
            // Flags and links of a damaged record are not used: it neither ends the closed run nor
            // leads to a predecessor.
            if (!sound)
                continue;
            if (closed(record) || isZeroRecord(record, pos)) {
                if (allClosed)
                    m_resume = pos;
            } else {
                allClosed = false;
            }
            mirrorPredecessor(record, copyEnd);
        }
        x += count * recordSize;
    }
    return ZvResult::Done;
}

// Needed because the earlier record may lie before m_resume or be closed already, where walk would
// not rewrite it. It reads into locals, as walk is still going through m_from and m_to. A failed
// read or write is passed over silently, and the pass goes on.
void HistoryMirror::mirrorPredecessor(const transport& record, int64_t copyEnd) {
    const int64_t prev = record.prevlink;
    if (prev >= record.ownoffset || prev % recordSize != 0 || prev >= copyEnd)
        return;
    transport earlier{};
    transport held{};
    if (m_history.readAt(prev, &earlier, recordSize) != recordSize ||
        !carriesOffset(earlier, prev) || m_copy.readAt(prev, &held, recordSize) != recordSize ||
        sameBytes(earlier, held))
        return;
    if (writeRecord(prev, earlier))
        ++m_counts.rewritten;
}

// With m_resume at record 2500 and 1000 records per pass, four passes compare 0 to 999, 1000 to
// 1999, 2000 to 2499 and then 0 to 999 again. Closed records are rewritten as well, which walk
// does not do.
ZvResult HistoryMirror::sweep() {
    if (m_options.sweepRecords <= 0 || m_resume == 0)
        return ZvResult::Done;
    if (m_sweep >= m_resume)
        m_sweep = 0;
    const int64_t end = std::min(m_resume, m_sweep + int64_t{m_options.sweepRecords} * recordSize);
    while (m_sweep < end) {
        const int64_t bytes = std::min(blockRecords * recordSize, (end - m_sweep));
        if (m_history.readAt(m_sweep, m_from.data(), bytes) != bytes ||
            m_copy.readAt(m_sweep, m_to.data(), bytes) != bytes)
            return failed(ZvResult::Refused, QStringLiteral("a record cannot be compared"));
        for (int64_t i = 0; i < bytes / recordSize; ++i) {
            const transport& record = m_from[static_cast<size_t>(i)];
            if (sameBytes(record, m_to[static_cast<size_t>(i)]))
                continue;
            const int64_t pos = m_sweep + i * recordSize;
            if (!writeRecord(pos, record))
                return failed(ZvResult::Refused, QStringLiteral("a record cannot be rewritten"));
            ++m_counts.rewritten;
            m_counts.damaged += carriesOffset(record, pos) ? 0 : 1;
        }
        // Moves on only after the block is complete, so a failed block is compared again by the
        // next pass.
        m_sweep += bytes;
    }
    return ZvResult::Done;
}
