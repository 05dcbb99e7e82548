#pragma once

#include "shared/model/resultcodes.h"
#include "shared/model/transport.h"
#include "shared/model/zvfahrt.h"
#include "shared/plant/historylock.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

class TransportAccess;

// What the event processing's history writes lost since the start.
struct HistoryWriteCounts {
    uint64_t appendsLost = 0;
    uint64_t rewritesLost = 0;
    uint64_t lockWaits = 0; // ticks that found the history locked by another writer too long
    uint64_t relinked = 0;  // links repaired at a start
};

// The event processing's way into the master history: the plant link's transport access, with
// the history lock that every writer of the history takes. The lock is taken once for a tick's
// writes and given back at its end, so mass confirm and the station panel get their turn between
// ticks. A rewrite of a record keeps what other writers put on file since the record was last
// written here: the confirmation bits (mass confirm, the station panel) and the link to a later
// record of the same TAN (a follow-up appended meanwhile).
//
// While the lock is held no one else writes the history, so the records read or written under
// it are kept and read again from memory, and rewrites wait there: a record changed by several
// events of a tick is written once. The rewrites waiting reach the file before the next append
// and before the lock is given back, so the file never holds a record appended for an event
// without every change made by the events before it (a restart takes up the events after the
// newest record's event).
class EventScanHistory {
  public:
    EventScanHistory(TransportAccess& access, int lockTimeoutMs);
    // Writes nothing more; the plant link's history no longer counts as held.
    ~EventScanHistory();

    // Takes the history lock unless it is held already. False when another writer held it past
    // the timeout; nothing may then be written.
    bool lock();
    void unlock();
    bool locked() const { return m_lock.has_value(); }

    ZvResult read(transport& t, FahrtReadMode mode, HistoryOffset offset = HistoryOffset{0});
    std::optional<HistoryOffset> findTAN(Tan tan) const;

    // Appends t as the newest record of its TAN; t then carries its own offset, TAN and links.
    // False when it did not reach the file (counted and reported).
    bool append(transport& t);
    // Rewrites t at its own offset, before the next append or the end of the lock. t takes the
    // confirmation bits and the next link that the file holds for it. A rewrite that does not
    // reach the file is counted and reported.
    void rewrite(transport& t);
    // Writes the rewrites waiting.
    void flush();
    // After a crash between the two writes of an append the record before `last` in its TAN's
    // chain may lack the link to it; gives it that link. Only the newest record can be caught
    // so, since one writer appends.
    void relinkLast(const transport& last);

    const HistoryWriteCounts& counts() const { return m_counts; }
    void countLockWait();

  private:
    TransportAccess& m_access;
    const int m_lockTimeoutMs;
    struct Known {
        transport record;
        bool waiting = false; // to be written
    };

    bool known(uint32_t offset, transport& t) const;
    void keep(const transport& t);
    bool write(const transport& t);

    std::optional<HistoryLock> m_lock;
    // Records as the file holds them once the rewrites waiting are written, while the lock is
    // held; and the offsets of those rewrites, in the order they were asked for.
    std::unordered_map<uint32_t, Known> m_known;
    std::vector<uint32_t> m_waiting;
    HistoryWriteCounts m_counts;
};
