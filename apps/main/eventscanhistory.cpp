#include "apps/main/eventscanhistory.h"

#include "apps/main/eventscanlog.h"
#include "shared/link/transportaccess.h"

namespace {

// Bits of the flags word that other programs set in records the event processing also writes:
// confirmed (mass confirm, the station panel's confirm) and confirmed automatically.
constexpr uint16_t othersFlags = transportFlagConfirmed | transportFlagNoConfirm;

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
    if (m_lock->isLocked()) {
        m_access.holdhistory();
        return true;
    }
    m_lock.reset();
    return false;
}

void EventScanHistory::unlock() {
    flush();
    m_access.releasehistory();
    m_lock.reset();
    m_known.clear();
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
        m_known.insert_or_assign(t.ownoffset, Known{t, false});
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
    flush();
    const ZvResult result = m_access.appendtransport(t);
    if (result == ZvResult::Done) {
        keep(t);
        // The earlier record of the TAN now links to it on file (unless that write failed).
        if (t.prevlink != t.ownoffset)
            m_known.erase(t.prevlink);
        return true;
    }
    ++m_counts.appendsLost;
    qCWarning(eventScanCategory).noquote()
        << QStringLiteral("transport of TAN %1 not appended to %2 (result %3), %4 lost in all")
               .arg(t.tan)
               .arg(m_access.path())
               .arg(static_cast<int>(result))
               .arg(m_counts.appendsLost);
    return false;
}

void EventScanHistory::rewrite(transport& t) {
    transport onFile;
    if (read(onFile, FahrtReadMode::AtOffset, HistoryOffset{t.ownoffset}) == ZvResult::Done &&
        onFile.tan == t.tan) {
        t.flags = static_cast<uint16_t>(t.flags | (onFile.flags & othersFlags));
        t.nextlink = onFile.nextlink;
    }
    if (!m_lock) {
        write(t);
        return;
    }
    Known& entry = m_known[t.ownoffset];
    entry.record = t;
    if (!entry.waiting) {
        entry.waiting = true;
        m_waiting.push_back(t.ownoffset);
    }
}

void EventScanHistory::flush() {
    for (const uint32_t offset : m_waiting) {
        const auto found = m_known.find(offset);
        if (found == m_known.end() || !found->second.waiting)
            continue;
        found->second.waiting = false;
        if (!write(found->second.record))
            m_known.erase(found);
    }
    m_waiting.clear();
}

bool EventScanHistory::write(const transport& t) {
    const ZvResult result = m_access.edittransport(t);
    if (result == ZvResult::Done)
        return true;
    ++m_counts.rewritesLost;
    qCWarning(eventScanCategory).noquote()
        << QStringLiteral("transport of TAN %1 at %2 not rewritten in %3 (result %4), %5 lost in "
                          "all")
               .arg(t.tan)
               .arg(t.ownoffset)
               .arg(m_access.path())
               .arg(static_cast<int>(result))
               .arg(m_counts.rewritesLost);
    return false;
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
