/*
 * Builds a page of collapsed telegram runs from the log and finds a record by its time. ShowPage
 * reads the anchor, has searchRun step through the log from run to run, and writes each result
 * into the rows and anchors before it calls the page handler. The reader has a position of its own
 * from which Next and Previous move, so searchRun and SeekTime place it with another read before
 * they step. Without a reader every read fails, which callers see as a zero count or a failure
 * outcome.
 */
#include "apps/monitor/pageengine.h"

#include "apps/monitor/cancompare.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint32_t recordNumberOf(const canmsg20& record) {
    return canOffset(record) / sizeof(canmsg20);
}

} // namespace

QString commandHint(uint8_t command) {
    return QStringLiteral("CMD= d%1 / 0x%2")
        .arg(command)
        .arg(QStringLiteral("%1").arg(command, 2, 16, QLatin1Char('0')).toUpper());
}

PageEngine::PageEngine(LinkLogReader* reader, const MsgTable& table, MonitorClock clock)
    : m_reader(reader), m_table(table), m_clock(std::move(clock)) {}

void PageEngine::setNoticeHandler(std::function<void(const QString&)> handler) {
    m_notice = std::move(handler);
}

void PageEngine::setAllCheckedHandler(std::function<void()> handler) {
    m_allChecked = std::move(handler);
}

void PageEngine::setPageHandler(std::function<void()> handler) { m_pageShown = std::move(handler); }

void PageEngine::setRowCount(int rowCount) {
    // Only the rows change here; the anchors keep their values until a page is filled again.
    m_rowCount = std::max(rowCount, 0);
    m_rows.resize(static_cast<size_t>(m_rowCount));
}

void PageEngine::setRefreshDelay(int milliseconds) {
    m_delay = std::clamp(milliseconds, 0, maxRefreshDelay);
}

ZvResult PageEngine::read(canmsg20& record, CanReadMode mode, uint32_t offset, ZvDateTime time) {
    if (!m_reader)
        return ZvResult::NotFound;
    // Counted before the outcome is known, so a failed read counts too, unless there is no reader
    // at all.
    ++m_reads;
    return m_reader->readcan(record, mode, offset, time);
}

bool PageEngine::readNewest(canmsg20& record) {
    return read(record, CanReadMode::Last) == ZvResult::Done;
}

bool PageEngine::shown(const canmsg20& record) const {
    return m_zones.passes(record.zone) && m_table.shows(record);
}

void PageEngine::checkAll() {
    m_zones.setAll(true);
    if (m_allChecked)
        m_allChecked();
}

void PageEngine::notice(const QString& text) const {
    if (m_notice)
        m_notice(text);
}

uint32_t PageEngine::ReadFilteredRecord(canmsg20& cursor, bool forward) {
    return searchRun(cursor, forward).count;
}

// Records the filter hides are passed over and do not split a run. Going forward from the first A
// in A A B B C, the second A is skipped, B B gives a count of 2 with the cursor on the second B,
// and C ends the search. The reader is then already on C, which is why each call starts by placing
// it on the cursor again.
PageEngine::RunSearch PageEngine::searchRun(canmsg20& cursor, bool forward) {
    RunSearch search;
    canmsg20 record;
    // The cursor is read again, which also puts the reader on it.
    if (read(record, CanReadMode::AtOffset, cursor.position, cursor.time) != ZvResult::Done)
        return search;
    cursor = record;
    auto deadline = m_clock() + searchTimeout;
    const CanReadMode step = forward ? CanReadMode::Next : CanReadMode::Previous;
    for (;;) {
        // Only the filter and the deadline change here: the count so far is kept, and records
        // already passed are not visited again.
        if (m_clock() > deadline) {
            // A filter that lets almost nothing through would keep the user waiting: the search
            // goes on over all zones.
            checkAll();
            notice(QStringLiteral("Timeout"));
            deadline = m_clock() + searchTimeout;
        }
        // A failing read, as at either end of the log, ends the search and hands back the run
        // counted so far.
        if (read(record, step) != ZvResult::Done)
            return search;
        if (!shown(record))
            continue;
        // The cursor has two roles: until a run is found it stands for the run the search started
        // from, afterwards for the run being counted.
        if (comparecan(cursor, record) != 0) {
            if (search.count > 0)
                return search;
            search.count = 1;
            cursor = record;
        } else if (search.count == 0) {
            // It continues the run the search started from.
            ++search.skipped;
            search.lastSkipped = record;
        } else {
            ++search.count;
            // The cursor ends on the newest record of the run in both directions.
            if (forward)
                cursor = record;
        }
    }
}

// Whichever way the page is filled, older runs stand above newer ones, and row 0 is left to the
// header.
PageOutcome PageEngine::ShowPage(const PageAnchor& anchor, bool forward) {
    if (m_rowCount < 2)
        return PageOutcome::NoRows;
    if (!m_zones.all() && !m_zones.anyChecked())
        checkAll();
    const auto now = m_clock();
    // A dropped request changes neither the flag nor the time of the last display. That time is
    // taken before the log is read, so with a delay of 100 ms a page that took 80 ms to fill
    // blocks the next one for only 20 ms more.
    if (!m_refresh && now - m_lastDisplay < std::chrono::milliseconds(m_delay))
        return PageOutcome::Throttled;
    m_lastDisplay = now;
    m_refresh = false;

    canmsg20 cursor;
    if (read(cursor, CanReadMode::AtOffset, anchor.position, anchor.time) != ZvResult::Done &&
        read(cursor, forward ? CanReadMode::First : CanReadMode::Last) != ZvResult::Done) {
        notice(QStringLiteral("No CAN-file found!"));
        return PageOutcome::NoLog;
    }
    // The anchor may be a reference to one of the engine's own anchors, which setAnchorsOfRow
    // overwrites. It must not be read after that, so the rest works on copies.
    const canmsg20 start = cursor;
    const RunSearch ahead = searchRun(cursor, forward);
    if (ahead.count == 0) {
        // Nothing beyond the anchor's run. When there is nothing on its other side either, the
        // anchor's run is all the filter lets through, and it is shown rather than nothing.
        if (!shown(start))
            return PageOutcome::NothingFound;
        canmsg20 other = start;
        const RunSearch behind = searchRun(other, !forward);
        if (behind.count > 0)
            return PageOutcome::NothingFound;
        // The anchor's newest record lies on the side searched forward in time. With two equal
        // records skipped ahead and one behind, the count is 1 + 2 + 1 = 4.
        const RunSearch& newer = forward ? ahead : behind;
        showSingleRun(newer.lastSkipped.value_or(start), 1 + ahead.skipped + behind.skipped,
                      forward);
        return PageOutcome::Shown;
    }
    // Back over the run just found to the anchor's run; when that finds nothing (the anchor no
    // longer passes the filter), the run found ahead fills the first row.
    const uint32_t atAnchor = ReadFilteredRecord(cursor, !forward);
    uint32_t count = atAnchor > 0 ? atAnchor : ahead.count;

    const int step = forward ? 1 : -1;
    // With 10 rows, forward fills row 1 here and rows 2 to 9 in the loop; backward fills row 9
    // here and then 8 down to 1.
    int row = forward ? 1 : m_rowCount - 1;
    setAnchorsOfRow(row, cursor);
    ShowRecord(row, cursor, count);
    for (int i = 0; i < m_rowCount - 2; ++i) {
        row += step;
        count = ReadFilteredRecord(cursor, forward);
        // Past the end of the log the cursor stays, so those anchors repeat the last run shown.
        setAnchorsOfRow(row, cursor);
        if (count > 0)
            ShowRecord(row, cursor, count);
        else
            emptyRow(row);
    }
    if (m_pageShown)
        m_pageShown();
    return PageOutcome::Shown;
}

void PageEngine::showSingleRun(const canmsg20& newest, uint32_t count, bool forward) {
    const int filled = forward ? 1 : m_rowCount - 1;
    for (int row = 1; row < m_rowCount; ++row) {
        // Emptied rows get the same anchor as the filled one, so navigation from either end of the
        // page starts at this run.
        setAnchorsOfRow(row, newest);
        if (row == filled)
            ShowRecord(row, newest, count);
        else
            emptyRow(row);
    }
    if (m_pageShown)
        m_pageShown();
}

// The tests are independent because one row can have two roles: with two rows, row 1 is first and
// last; with three, row 2 is second and last.
void PageEngine::setAnchorsOfRow(int row, const canmsg20& record) {
    if (row == 1)
        m_firstRow = anchorOf(record);
    if (row == 2)
        m_secondRow = anchorOf(record);
    if (row == m_rowCount - 1)
        m_lastRow = anchorOf(record);
}

void PageEngine::ShowRecord(int row, const canmsg20& record, uint32_t count) {
    if (row < 1 || row >= m_rowCount)
        return;
    PageRow& target = m_rows[static_cast<size_t>(row)];
    target.state = PageRowState::Filled;
    target.record = record;
    target.count = count;
    target.decoded = m_table.DecodeMessage(record);
    // The default hint row 0 never matches, since row 0 has already returned above.
    if (row == m_hintRow)
        m_hintText = commandHint(record.command);
}

void PageEngine::emptyRow(int row) {
    if (row < 1 || row >= m_rowCount)
        return;
    m_rows[static_cast<size_t>(row)] = PageRow{PageRowState::Emptied, {}, 0, {}};
}

// Settles targets at or outside the hour's first and last records, then bisects between them. This
// relies on times that do not decrease within the file. The caller's record is written only when
// the outcome is Found.
SeekOutcome PageEngine::SeekTime(canmsg20& record) {
    const ZvDateTime target = record.time;
    m_seekSteps.reset();
    canmsg20 first;
    if (read(first, CanReadMode::AtOffset, 0, target) != ZvResult::Done)
        return SeekOutcome::Failed;
    canmsg20 result = first;
    if (target <= first.time) {
        // The last record of the previous hour may lie nearer.
        canmsg20 before;
        // Previous steps from the record just read, so no other read may come between. With the
        // target 5 s before the first record and 2 s after the earlier one, the earlier one is
        // taken; the strict comparison keeps the first record on a tie.
        if (read(before, CanReadMode::Previous) == ZvResult::Done &&
            first.time - target > target - before.time)
            result = before;
        record = result;
        return SeekOutcome::Found;
    }
    canmsg20 last;
    if (read(last, CanReadMode::LastOfHour, 0, target) != ZvResult::Done)
        return SeekOutcome::Failed;
    if (target >= last.time) {
        result = last;
        canmsg20 after;
        // The mirror case: Next continues from the hour's last record, on which the reader still
        // stands.
        if (read(after, CanReadMode::Next) == ZvResult::Done &&
            target - last.time > after.time - target)
            result = after;
        record = result;
        return SeekOutcome::Found;
    }
    // From here on lo lies before the target and hi after it, and each step keeps that true.
    canmsg20 lo = first;
    canmsg20 hi = last;
    uint32_t steps = 0;
    for (;;) {
        ++steps;
        // Rounding down makes the probe land on lo once the two are neighbours, which ends the
        // loop. With records 0 to 9 and a target between 5 and 6, the probes are 4, 6, 5 and 5, so
        // record 5 is found in four steps.
        const uint32_t mid = (recordNumberOf(lo) + recordNumberOf(hi)) >> 1;
        canmsg20 probe;
        if (read(probe, CanReadMode::AtOffset, mid * uint32_t(sizeof(canmsg20)), target) !=
            ZvResult::Done)
            return SeekOutcome::Failed;
        if (probe.position == lo.position) {
            result = lo;
            m_seekSteps = steps;
            break;
        }
        // The first exact hit is taken; among several records with the same time it need not be
        // the oldest.
        if (probe.time == target) {
            result = probe;
            break;
        }
        if (probe.time < target)
            lo = probe;
        else
            hi = probe;
    }
    record = result;
    return SeekOutcome::Found;
}
