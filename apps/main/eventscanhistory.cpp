#include "apps/main/eventscanhistory.h"

#include "apps/main/eventscanlog.h"
#include "shared/link/transportaccess.h"

#include <chrono>

namespace {

// Bits of the flags word that other programs set in records the event processing also writes:
// confirmed (mass confirm, the station panel's confirm) and confirmed automatically.
constexpr uint16_t othersFlags = transportFlagConfirmed | transportFlagNoConfirm;

void takeOthersFlags(transport& t, const transport& onFile) {
    t.flags = static_cast<uint16_t>(t.flags | (onFile.flags & othersFlags));
}

} // namespace

EventScanHistory::EventScanHistory(TransportAccess& access, int lockTimeoutMs)
    : m_access(access), m_lockTimeoutMs(lockTimeoutMs) {}

EventScanHistory::~EventScanHistory() {
    if (m_lock)
        m_access.releasehistory();
}

bool EventScanHistory::lock() {
    if (m_lock)
        return true;
    m_lock.emplace(m_access.path(), m_lockTimeoutMs);
    if (!m_lock->isLocked()) {
        m_lock.reset();
        return false;
    }
    m_access.holdhistory();
    m_access.beginbatch();
    // Rewrites that did not land wait from an earlier lock; others may have confirmed their
    // records since.
    for (auto& [offset, entry] : m_known)
        if (entry.order != 0)
            mergeOnFile(entry.record);
    return true;
}

void EventScanHistory::unlock() {
    // What did not land in this lock is tried again at the next, not twice in one.
    if (m_lock && !m_failedInLock)
        flush();
    m_failedInLock = false;
    m_access.releasehistory();
    m_lock.reset();
    std::erase_if(m_known, [](const auto& entry) { return entry.second.order == 0; });
}

bool EventScanHistory::known(uint32_t offset, transport& t) const {
    const auto found = m_known.find(offset);
    if (found == m_known.end())
        return false;
    t = found->second.record;
    return true;
}

void EventScanHistory::keep(const transport& t) {
    if (m_lock)
        m_known.insert_or_assign(t.ownoffset, Known{t, 0});
}

void EventScanHistory::queue(const transport& t) {
    Known& entry = m_known[t.ownoffset];
    entry.record = t;
    // A record changed again is written in the place of the event that changed it last.
    entry.order = ++m_order;
    m_waiting.emplace_back(t.ownoffset, entry.order);
}

void EventScanHistory::mergeOnFile(transport& t) {
    transport onFile;
    if (m_access.readtransport(onFile, FahrtReadMode::AtOffset, HistoryOffset{t.ownoffset}) !=
            ZvResult::Done ||
        onFile.tan != t.tan)
        return;
    takeOthersFlags(t, onFile);
    if (t.nextlink == 0)
        t.nextlink = onFile.nextlink;
}

void EventScanHistory::countLockWait() {
    ++m_counts.lockWaits;
    qCWarning(eventScanCategory).noquote()
        << QStringLiteral("%1 is locked by another writer; events wait for the next tick (%2 "
                          "times since the start)")
               .arg(m_access.path())
               .arg(m_counts.lockWaits);
}

ZvResult EventScanHistory::read(transport& t, FahrtReadMode mode, HistoryOffset offset) {
    if (mode == FahrtReadMode::AtOffset && known(static_cast<uint32_t>(offset), t))
        return ZvResult::Done;
    const ZvResult result = m_access.readtransport(t, mode, offset);
    if (result == ZvResult::Done && mode == FahrtReadMode::AtOffset &&
        t.ownoffset == static_cast<uint32_t>(offset))
        keep(t);
    return result;
}

std::optional<HistoryOffset> EventScanHistory::findTAN(Tan tan) const {
    return m_access.findTAN(tan);
}

bool EventScanHistory::append(transport& t) {
    // Appended before the writes waiting, the record would name an event whose predecessors'
    // changes are not on file. Under the lock the batch keeps its records until the rewrites are
    // written; a batch that is full is written here, as at the end of the lock.
    const bool flushFirst = !m_lock || m_access.batchrecords() + 1 >= TZVFahrt::batchRecordLimit;
    if (flushFirst && !flush()) {
        m_appendOwed = true;
        return false;
    }
    const uint64_t relinksFailed = m_access.failedrelinks();
    const ZvResult result = m_access.appendtransport(t);
    if (result != ZvResult::Done) {
        m_appendOwed = true;
        failed("append", t, result);
        return false;
    }
    m_appendOwed = false;
    m_lastAppended = t;
    keep(t);
    if (t.prevlink != t.ownoffset) {
        if (m_access.failedrelinks() != relinksFailed) {
            m_owedLink = OwedLink{t.prevlink, t.ownoffset, t.tan};
            failed("link", t, ZvResult::Refused);
            return true;
        }
        // The earlier record of the TAN links to it now, or once the batch is written.
        if (const auto earlier = m_known.find(t.prevlink); earlier != m_known.end())
            earlier->second.record.nextlink = t.ownoffset;
    }
    if (!m_lock)
        landed();
    return true;
}

void EventScanHistory::rewrite(transport& t) {
    transport onFile;
    if (read(onFile, FahrtReadMode::AtOffset, HistoryOffset{t.ownoffset}) == ZvResult::Done &&
        onFile.tan == t.tan) {
        takeOthersFlags(t, onFile);
        t.nextlink = onFile.nextlink;
    }
    queue(t);
    if (!m_lock)
        flush();
}

bool EventScanHistory::flush() {
    if (m_owedLink && !takeOwedLink())
        return false;
    std::vector<transport> records;
    for (const auto& [offset, order] : m_waiting) {
        const auto found = m_known.find(offset);
        if (found != m_known.end() && found->second.order == order)
            records.push_back(found->second.record);
    }
    // The rewrites first: the records the batch appends name events after theirs.
    if (!records.empty()) {
        const ZvResult result = m_access.edittransports(records);
        if (result != ZvResult::Done) {
            failed("rewrite", records.front(), result);
            return false;
        }
        for (const transport& t : records)
            m_known[t.ownoffset].order = 0;
    }
    m_waiting.clear();
    const bool batched = m_access.batchwaiting();
    if (const ZvResult result = m_access.writebatch(); result != ZvResult::Done) {
        failed("append", m_lastAppended, result);
        return false;
    }
    // An event whose append failed has yet to be handled again; its append tells.
    if ((batched || !records.empty()) && !m_appendOwed)
        landed();
    return true;
}

bool EventScanHistory::takeOwedLink() {
    transport previous;
    const ZvResult result =
        read(previous, FahrtReadMode::AtOffset, HistoryOffset{m_owedLink->from});
    if (result != ZvResult::Done) {
        transport named{};
        named.ownoffset = m_owedLink->from;
        named.tan = m_owedLink->tan;
        failed("link", named, result);
        return false;
    }
    // A record that no longer carries the TAN was replaced; nothing of it is to be linked.
    if (previous.tan == m_owedLink->tan) {
        previous.nextlink = m_owedLink->to;
        queue(previous);
    }
    m_owedLink.reset();
    return true;
}

void EventScanHistory::failed(const char* what, const transport& t, ZvResult result) {
    ++m_counts.failedWrites;
    m_failedInLock = m_lock.has_value();
    if (!m_run.fail(FailureRun::Clock::now()))
        return;
    if (m_run.failures() == 1) {
        qCWarning(eventScanCategory).noquote()
            << QStringLiteral("%1 cannot be written: the %2 of TAN %3 did not land (result %4); "
                              "the event processing holds at that event and tries again every "
                              "tick")
                   .arg(m_access.path(), QLatin1String(what))
                   .arg(t.tan)
                   .arg(static_cast<int>(result));
        return;
    }
    qCWarning(eventScanCategory).noquote()
        << QStringLiteral("%1 still cannot be written: %2 more tries failed")
               .arg(m_access.path())
               .arg(m_run.unlogged());
}

void EventScanHistory::landed() {
    const FailureRun::Clock::time_point now = FailureRun::Clock::now();
    if (!m_run.succeed(now))
        return;
    qCWarning(eventScanCategory).noquote()
        << QStringLiteral("%1 can be written again after %2 s (%3 tries failed); the event "
                          "processing goes on from the event where it held")
               .arg(m_access.path())
               .arg(std::chrono::duration<double>(m_run.lasted(now)).count(), 0, 'f', 1)
               .arg(m_run.failures());
}

void EventScanHistory::relinkTail() {
    const int changed = m_access.relinktail();
    if (changed == 0)
        return;
    if (changed > 0)
        m_counts.relinked += static_cast<uint64_t>(changed);
    qCWarning(eventScanCategory).noquote()
        << (changed < 0 ? QStringLiteral("%1: the links of the last records cannot be checked")
                              .arg(m_access.path())
                        : QStringLiteral("%1: %2 link(s) of the last records set or cleared, "
                                         "which a crash had left missing or dangling")
                              .arg(m_access.path())
                              .arg(changed));
}
