#pragma once

#include "shared/model/resultcodes.h"
#include "shared/model/transport.h"
#include "shared/model/zvfahrt.h"
#include "shared/plant/historylock.h"
#include "shared/services/failurerun.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class TransportAccess;

// What the event processing's history writes met since the start.
struct HistoryWriteCounts {
    uint64_t failedWrites = 0; // writes that did not land (each try counts); all were tried again
    uint64_t lockWaits = 0;    // ticks that found the history locked by another writer too long
    uint64_t relinked = 0;     // links repaired at a start
};

// The event processing's way into the master history: the plant link's transport access, with
// the history lock that every writer of the history takes. The lock is taken once for a tick's
// writes and given back at its end, so mass confirm and the station panel get their turn between
// ticks. A rewrite of a record keeps what other writers put on file since the record was last
// written here: the confirmation bits (mass confirm, the station panel) and the link to a later
// record of the same TAN (a follow-up appended meanwhile).
//
// While the lock is held no one else writes the history, so the records read or written under
// it are kept and read again from memory, and the writes of the tick wait there: a record changed
// by several events of a tick is written once, and the records the tick appends go to the end of
// the file together (TZVFahrt::beginbatch). At the end of the lock (or when the batch is full)
// they reach the file in this order:
// 1. the rewrites of records that were on file before, neighbours in one transfer;
// 2. every record the tick appended, in one transfer, each whole with its links as far as they
//    lead to records of the same transfer;
// 3. the link of each earlier record to the first record of its TAN that the tick appended.
// A restart takes up the events after the newest record's event. Whatever of the three a kill
// leaves undone, every change of the events before that record is on file (the rewrites went
// first, and a record appended carries every change the tick made to it), and the start-up
// repair cuts a torn last record and sets the links of step 3 again from the previous links of
// the records appended (TZVFahrt::relinktail); what a kill left of the tick after the newest
// whole record is made again from its events. Other programs reading the file meanwhile see
// records appear at its end whole (they read up to its size in whole records) and no link to a
// record that is not yet there but within the one transfer of step 2.
//
// A write that does not land (a full disk, a broken share) is kept, not dropped: rewrites stay
// waiting, and the batch keeps what did not land of its records and links for the next try,
// which comes before any further event is handled. Each try writes the rewrites waiting first.
// Without the lock an append lands at once, after the rewrites waiting; a link that it could not
// give the earlier record of its TAN then waits as a rewrite of that record, and no append is
// made until every write waiting has landed. An append that cannot be made (the history cannot
// be opened) makes the caller handle its event again (its earlier writes landed or wait, so the
// second time writes only what is left). The log tells when writes start failing, how many failed
// each minute, and when they land again after how long.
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

    // Appends t as the newest record of its TAN (under the lock into the batch, which reaches
    // the file at the end of the lock); t then carries its own offset, TAN and links. False when
    // it was not appended: it could not be, or a write waiting before it did not land; t is then
    // unchanged and appendOwed() tells until an append is made.
    bool append(transport& t);
    // Rewrites t at its own offset, before the next append or the end of the lock. t takes the
    // confirmation bits and the next link that the file holds for it.
    void rewrite(transport& t);
    // Writes the rewrites waiting, then what the batch keeps; false when not all of it landed:
    // the rest stays waiting.
    bool flush();
    // After a crash in the middle of a tick's writes, earlier records may lack the links to the
    // records appended after them, and records may link past the end; sets and clears those
    // links over the last records (TZVFahrt::relinktail).
    void relinkTail();

    // A write did not land and has not since: no further event may be handled.
    bool failing() const { return m_run.failing(); }
    // The last append did not land; its event must be handled again.
    bool appendOwed() const { return m_appendOwed; }

    const HistoryWriteCounts& counts() const { return m_counts; }
    void countLockWait();

  private:
    TransportAccess& m_access;
    const int m_lockTimeoutMs;
    struct Known {
        transport record;
        uint64_t order = 0; // place in the write order while to be written, else 0
    };
    // The link an append could not give the earlier record of its TAN.
    struct OwedLink {
        uint32_t from = 0;
        uint32_t to = 0;
        uint32_t tan = 0;
    };

    bool known(uint32_t offset, transport& t) const;
    void keep(const transport& t);
    void queue(const transport& t);
    // Takes into t what other writers put on file in its record.
    void mergeOnFile(transport& t);
    bool takeOwedLink();
    void failed(const char* what, const transport& t, ZvResult result);
    void landed();

    std::optional<HistoryLock> m_lock;
    // Records as the file holds them once the rewrites waiting are written, while the lock is
    // held (the ones waiting also between locks); and the rewrites waiting as (offset, order),
    // an entry counting only while the record's order is still the same.
    std::unordered_map<uint32_t, Known> m_known;
    std::vector<std::pair<uint32_t, uint64_t>> m_waiting;
    uint64_t m_order = 0;
    std::optional<OwedLink> m_owedLink;
    transport m_lastAppended{}; // named when the batch's records do not land
    bool m_failedInLock = false;
    bool m_appendOwed = false;
    FailureRun m_run;
    HistoryWriteCounts m_counts;
};
