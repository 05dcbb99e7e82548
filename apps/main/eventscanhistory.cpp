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
    // Rewrites that did not land wait from an earlier lock; others may have confirmed their
    // records since.
    for (auto& [offset, entry] : m_known)
        if (entry.order != 0)
            mergeOnFile(entry.record);
    return true;
}

void EventScanHistory::unlock() {
    flush();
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
    // changes are not on file.
    if (!flush()) {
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
    keep(t);
    if (t.prevlink != t.ownoffset) {
        if (m_access.failedrelinks() != relinksFailed) {
            m_owedLink = OwedLink{t.prevlink, t.ownoffset, t.tan};
            failed("link", t, ZvResult::Refused);
            return true;
        }
        // The earlier record of the TAN now links to it on file.
        m_known.erase(t.prevlink);
    }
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
    bool wrote = false;
    for (std::size_t i = 0; i < m_waiting.size(); ++i) {
        const auto [offset, order] = m_waiting[i];
        const auto found = m_known.find(offset);
        if (found == m_known.end() || found->second.order != order)
            continue;
        if (!write(found->second.record)) {
            m_waiting.erase(m_waiting.begin(), m_waiting.begin() + static_cast<std::ptrdiff_t>(i));
            return false;
        }
        found->second.order = 0;
        wrote = true;
    }
    m_waiting.clear();
    // An event whose append failed has yet to be handled again; its append tells.
    if (wrote && !m_appendOwed)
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

bool EventScanHistory::write(const transport& t) {
    const ZvResult result = m_access.edittransport(t);
    if (result == ZvResult::Done)
        return true;
    failed("rewrite", t, result);
    return false;
}

void EventScanHistory::failed(const char* what, const transport& t, ZvResult result) {
    ++m_counts.failedWrites;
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

void EventScanHistory::relinkLast(const transport& last) {
    if (last.prevlink == last.ownoffset)
        return;
    transport previous;
    if (m_access.readtransport(previous, FahrtReadMode::AtOffset, HistoryOffset{last.prevlink}) !=
            ZvResult::Done ||
        previous.tan != last.tan || previous.nextlink != 0)
        return;
    previous.nextlink = last.ownoffset;
    if (m_access.edittransport(previous) != ZvResult::Done)
        return;
    ++m_counts.relinked;
    qCWarning(eventScanCategory).noquote()
        << QStringLiteral("%1: record at %2 given the link to the next record of TAN %3 at %4, "
                          "which a crash had kept from it")
               .arg(m_access.path())
               .arg(previous.ownoffset)
               .arg(last.tan)
               .arg(last.ownoffset);
}
