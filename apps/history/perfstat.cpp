/*
 * Counts transports, errors and durations per sending zone, in one block for the whole period and
 * one for the daily peak window. After start() has cleared the blocks and tested the history,
 * slice() is called until it returns true, each call handling a limited number of records. Pass 1
 * walks the history and follows each finished transport back along its legs; pass 2 reads the
 * event files and turns zone state changes into time per state. startpass2() joins the two and
 * resets the per-zone state that handle() carries from event to event.
 */
#include "apps/history/perfstat.h"

#include "shared/link/eventcount.h"
#include "shared/link/eventfilename.h"

#include <QDate>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(perfCategory, "zelva.history.performance")

constexpr int64_t recordSize = sizeof(transport);
// A leg or a door-to-door time longer than this is counted as this much (1 h 55 min 12 s).
constexpr double maxLegDays = 0.08;
constexpr uint8_t eventError = 2;
constexpr uint8_t eventLegError = 6;
constexpr uint8_t eventZoneState = 11;
constexpr int16_t notCounted = -2;

bool iserror(int64_t value) { return value == 1 || value == 65 || value == 68; }

// Zone 0 is counted as zone 255, so that entry 0 stays the plant's alone.
uint8_t zoneof(uint16_t id) {
    // The high byte is the zone: 0x0312 gives 3, 0x0012 gives 255.
    const uint8_t zone = static_cast<uint8_t>(id >> 8);
    return zone == 0 ? 255 : zone;
}

} // namespace

PerfRangeCheck checkrange(const PerfRange& range) {
    // Written as a negation so that a bound that is no number, which makes the comparison false,
    // is refused as well.
    if (!(range.end > range.start))
        return PerfRangeCheck::EmptyPeriod;
    if (!(range.peakEnd > range.peakStart))
        return PerfRangeCheck::EmptyPeak;
    return PerfRangeCheck::Good;
}

PerfRange previousmonth(ZvDateTime today) {
    const QDate day = toQDateTime(today).date();
    // Stepping back from day 1 avoids any clipping of the day and crosses the year: a day in
    // January gives 1 December, and 31 days in the month give 31 December as the last.
    const QDate first = QDate(day.year(), day.month(), 1).addMonths(-1);
    const QDate last = first.addDays(first.daysInMonth() - 1);
    PerfRange range;
    range.start = fromQDateTime(QDateTime(first, QTime(0, 0)));
    range.end = fromQDateTime(QDateTime(last, QTime(23, 59, 59)));
    return range;
}

int rangedays(const PerfRange& range) {
    // The 0.1 makes up for the second missing at the end: a 30-day month ending at 23:59:59 is
    // 29.99999 days long, which becomes 30.09999 and is cut to 30.
    return static_cast<int>(std::trunc(range.end - range.start + 0.1));
}

PerformanceStat::PerformanceStat(const QString& historyPath, const QString& dbdir,
                                 PerfOptions options)
    : m_historyPath(historyPath), m_options(options), m_reader(FahrtOptions::readOnly()),
      m_eventFiles(dbdir) {}

double PerformanceStat::peakoverlap(double a, double b, double peakStart, double peakEnd) {
    if (!(b > a))
        return 0;
    double sum = 0;
    // Each day touched adds its own piece. With a window from 10:00 to 15:00, noon to noon of the
    // next day gives 3 hours on the first day and 2 on the second, 5 in all.
    for (double day = std::floor(a); day <= std::floor(b); ++day) {
        const double from = std::max(a, day + peakStart);
        const double to = std::min(b, day + peakEnd);
        if (to > from)
            sum += to - from;
    }
    return sum;
}

bool PerformanceStat::inpeak(ZvDateTime t) const {
    const double time = t - std::trunc(t);
    return m_range.peakStart <= time && time <= m_range.peakEnd;
}

void PerformanceStat::add(PerfBlock::Time k, uint8_t zone, double total, bool peak,
                          double peakValue) {
    // Zone and plant entry are raised together, which keeps entry 0 the sum of the zones. The peak
    // value is passed separately because pass 2 books only the part of a span that lies in the
    // window.
    m_total.times[zone][k] += total;
    m_total.times[0][k] += total;
    if (peak) {
        m_peak.times[zone][k] += peakValue;
        m_peak.times[0][k] += peakValue;
    }
}

bool PerformanceStat::start(const PerfRange& range) {
    m_pass = 0;
    m_readError = false;
    m_range = range;
    m_total = PerfBlock{};
    m_peak = PerfBlock{};
    if (checkrange(range) != PerfRangeCheck::Good)
        return false;
    m_reader.init(m_historyPath);
    transport last;
    // Reading the last record shows that the history is readable and gives the end for the
    // progress display.
    if (m_reader.readfahrt(last, FahrtReadMode::Last) != ZvResult::Done) {
        m_readError = true;
        return false;
    }
    m_last = last.ownoffset;
    m_resume = 0;
    m_position = 0;
    m_maximum = m_last / recordSize;
    m_total.seen[0] = true;
    m_peak.seen[0] = true;
    // Set last, so that each early return above leaves running() false.
    m_pass = 1;
    return true;
}

bool PerformanceStat::slice() {
    if (m_pass == 1)
        pass1slice();
    else if (m_pass == 2)
        pass2slice();
    return m_pass == 0;
}

void PerformanceStat::pass1slice() {
    for (int n = 0; n < m_options.sliceRecords; ++n) {
        // Advancing before the read makes the first offset recordSize, so the slot at offset 0 is
        // not taken as a transport.
        const int64_t offset = m_resume + recordSize;
        m_resume = offset;
        transport r;
        // An offset beyond 32 bits counts as the end of the data; the cast would otherwise wrap
        // round to the start of the file.
        const ZvResult read =
            offset > UINT32_MAX ? ZvResult::NoMore
                                : m_reader.readfahrt(r, FahrtReadMode::AtOffset,
                                                     HistoryOffset{static_cast<uint32_t>(offset)});
        if (read != ZvResult::Done) {
            if (read != ZvResult::NoMore)
                m_readError = true;
            // Pass 2 follows even after a failed read, so the event times are still gathered.
            startpass2();
            return;
        }
        m_position = offset / recordSize;
        take(r);
    }
}

void PerformanceStat::take(const transport& r) {
    // Only a record without a next link is counted, so a chain of several legs counts once; its
    // earlier legs are reached through prevlink below.
    if (!inrange(r.lasttime) || !(r.flags & transportFlagClosed) || r.error == notCounted ||
        r.nextlink != 0)
        return;
    // The last leg's time decides for the whole chain: if it lies in the window, all legs go into
    // the peak block in full.
    const bool peak = inpeak(r.lasttime);
    const uint8_t z = zoneof(r.reportdev);
    m_total.seen[z] = m_peak.seen[z] = true;
    ++m_total.transports[z];
    ++m_total.transports[0];
    if (peak) {
        ++m_peak.transports[z];
        ++m_peak.transports[0];
    }
    bool error = false;
    transport leg = r;
    for (int steps = 0;; ++steps) {
        const double tube = std::min(leg.endtime - leg.lasttime, maxLegDays);
        add(PerfBlock::tube, z, tube, peak, tube);
        error |= iserror(leg.error);
        // A first leg links to itself, which is the regular end of the chain; other ways out count
        // as a cut chain.
        if (leg.prevlink == leg.ownoffset)
            break;
        transport previous;
        // A link off the record grid or forward, or a chain beyond the limit, ends the walk at
        // the last leg read, as a failed read does.
        if (steps >= m_options.maxChainSteps || leg.prevlink == 0 ||
            leg.prevlink % recordSize != 0 || leg.prevlink >= leg.ownoffset ||
            m_reader.readfahrt(previous, FahrtReadMode::AtOffset, HistoryOffset{leg.prevlink}) !=
                ZvResult::Done) {
            ++m_cutChains;
            break;
        }
        leg = previous;
    }
    // Here leg is the earliest one read, so the waits between legs are included. Legs from 10:00
    // to 10:05 and 10:20 to 10:30 give 15 minutes of tube time but 30 minutes door to door.
    const double door = std::min(r.endtime - leg.lasttime, maxLegDays);
    add(PerfBlock::doorToDoor, z, door, peak, door);
    // One error at most per transport, however many of its legs failed.
    if (error) {
        ++m_total.errors[z];
        ++m_total.errors[0];
        if (peak) {
            ++m_peak.errors[z];
            ++m_peak.errors[0];
        }
    }
}

void PerformanceStat::startpass2() {
    if (m_cutChains != 0)
        qCWarning(perfCategory).noquote()
            << QStringLiteral("%1: %2 transport chain(s) cut at a broken link")
                   .arg(m_historyPath)
                   .arg(m_cutChains);
    m_pass = 2;
    m_position = 0;
    m_maximum = static_cast<int64_t>(std::min<uint64_t>(
        countevents(m_eventFiles.folder(), m_range.start, m_range.end), INT64_MAX));
    m_lastTime.fill(0);
    // State 1 belongs to no column in handle(), so the time before a zone's first state event is
    // not booked.
    m_lastState.fill(1);
    m_errorFlag.fill(false);
    m_events = std::make_unique<EventReader>(m_eventFiles);
    m_eventGood = false;
    // The first month of the range that has an event file: a month without events does not hide
    // the later ones.
    for (EventMonth month = eventMonthOf(m_range.start); month <= eventMonthOf(m_range.end);
         ++month) {
        const QString path = m_eventFiles.folder() + eventFileName(month);
        if (!QFileInfo::exists(path))
            continue;
        m_recno = EventRecordNo{0};
        if (m_events->readevent(m_event, EventReadMode::AtRecord, path, 0, m_recno) ==
            ZvResult::Done)
            m_eventGood = true;
        else
            m_readError = true;
        // Only the first existing file is opened by path, even if its read fails; pass2slice()
        // carries on from there with Next.
        break;
    }
    if (!m_eventGood)
        m_pass = 0;
}

void PerformanceStat::pass2slice() {
    for (int n = 0; n < m_options.sliceRecords; ++n) {
        // The event at hand was read beforehand, by startpass2() or the previous turn, so it is
        // handled before the next is fetched. The range test passes over events of the first month
        // that precede the start.
        if (m_eventGood && inrange(m_event.time))
            handle(m_event);
        m_eventGood = m_events->readevent(m_event, EventReadMode::Next, QString(), 0, m_recno) ==
                      ZvResult::Done;
        ++m_position;
        if (!m_eventGood || m_event.time > m_range.end) {
            if (m_events->skippedrecords() != 0)
                qCWarning(perfCategory).noquote()
                    << QStringLiteral("%1 damaged event record(s) passed over")
                           .arg(m_events->skippedrecords());
            m_pass = 0;
            return;
        }
    }
}

// Books the span since a zone's last state event under the old state once a different one arrives.
// The error flag as it stands at that moment decides between errorTime and the stopped or service
// column.
void PerformanceStat::handle(const event20& e) {
    const uint8_t z = zoneof(e.address);
    const int64_t value = e.value1;
    switch (e.type) {
    case eventError:
        m_errorFlag[z] = iserror(value);
        return;
    case eventLegError:
        // A leg error can raise the flag but not clear it; only an eventError with another value
        // does that.
        if (iserror(value))
            m_errorFlag[z] = true;
        return;
    case eventZoneState:
        break;
    default:
        return;
    }
    const int32_t state = static_cast<int32_t>(e.value1);
    if (state != m_lastState[z]) {
        m_total.seen[z] = m_peak.seen[z] = true;
        std::optional<PerfBlock::Time> k;
        switch (m_lastState[z]) {
        case 0:
        case 2:
        case 6:
            k = m_errorFlag[z] ? PerfBlock::errorTime : PerfBlock::stopped;
            break;
        case 3:
            k = m_errorFlag[z] ? PerfBlock::errorTime : PerfBlock::service;
            break;
        case 5:
        case 7:
        case 9:
            k = PerfBlock::operating;
            break;
        default:
            break;
        }
        if (k) {
            // A state that began before the range counts from the range's start.
            const double from = std::max(m_lastTime[z], m_range.start);
            const double d = std::max(e.time - from, 0.0);
            // A state lasting from 9:00 to 11:00 with a window from 10:00 to 15:00 adds 2 hours to
            // the total block and 1 hour to the peak block.
            const double pd = peakoverlap(from, e.time, m_range.peakStart, m_range.peakEnd);
            add(*k, z, d, pd > 0, pd);
        }
    }
    m_lastTime[z] = e.time;
    m_lastState[z] = state;
}
