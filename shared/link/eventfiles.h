#pragma once

#include "platform/recordfile.h"
#include "shared/link/eventfilename.h"
#include "shared/model/event20.h"
#include "shared/model/resultcodes.h"
#include "shared/model/zvdatetime.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

// What became of the latest attempt to write events, for a status line of the caller.
struct EventWriteStatus {
    ZvResult result = ZvResult::Done;
    // Empty while every event is on file; otherwise what kept the latest attempt from it.
    QString text;
    qsizetype pending = 0; // events kept for the next attempt
    uint64_t lost = 0;     // events refused for good since the start
};

// The monthly event files of one shared data folder, as one program writes and repairs them.
// Events are appended by several threads of the main program at once (the first message-log
// scanner and the block transfer), so every write and the repair run under one lock. Readers
// do not take it: each thread reads through an EventReader of its own, and a record that is
// not yet whole on file fails its checks there.
class EventFiles {
  public:
    static constexpr qsizetype defaultPendingLimit = 65536;

    // dbdir is the shared data folder, with or without a trailing separator. At most
    // pendingLimit events are kept back while their file cannot be written; more are lost.
    explicit EventFiles(const QString& dbdir, qsizetype pendingLimit = defaultPendingLimit);
    EventFiles(const EventFiles&) = delete;
    EventFiles& operator=(const EventFiles&) = delete;

    // The folder "Event-Data" with a trailing separator.
    const QString& folder() const { return m_folder; }
    // Full path of the file of the month of t (eventdbname).
    QString eventpath(ZvDateTime t) const;

    // Opens the file of the month of t for appending, creating the folder and the file when
    // missing. Done, or NotFound when it cannot be opened.
    ZvResult openeventwrite(ZvDateTime t);

    // Appends record, with its check byte filled in, to the file of its own month, after every
    // event kept back from earlier calls. Done, and then the caller's record carries the check
    // byte; NotOpen when a month file cannot be opened and Refused when a write failed, and then
    // the event is kept for the next attempt (this call or retrypending) and record is unchanged.
    // An event whose time names no file of its own month (below 0, beyond now + 2 days) and an
    // event that finds pendingLimit events kept already are refused and lost. writestatus tells
    // which; each failure is also reported in the log category "zelva.events".
    ZvResult writeevent(event20& record);
    // Appends records in their order as writeevent does one by one (each refused or kept back
    // alike), but with the file looked up once and written in one transfer for each run of
    // records of one month: a scanner working off a backlog pays per batch, not per event. A
    // transfer that does not land whole is cut back and its records written one by one, so a
    // full disk takes as many whole records as writeevent would and keeps the rest. Returns how
    // many of records are on file.
    qsizetype writeevents(std::span<const event20> records);
    // Writes the events kept back, in order. Done when none is left.
    ZvResult retrypending();
    EventWriteStatus writestatus() const;

    // The start-up repair of the newest event file (repairEventFile). Done, or nothing to do;
    // NotOpen when it cannot be read; Refused when no event file exists or the repaired file
    // cannot be written.
    ZvResult repaireventfile();

    void closeall();

  private:
    ZvResult openWriterLocked(ZvDateTime t);
    ZvResult appendLocked(const event20& record);
    // Appends the records of one month in one transfer, else one by one as far as they land;
    // how many landed.
    qsizetype appendRunLocked(std::span<const event20> run);
    // Queues record with its check byte for the next flush; Refused when it is lost.
    ZvResult queueLocked(const event20& record);
    void flushLocked();
    void failLocked(ZvResult result, const QString& text);
    void loseLocked(const QString& text);

    const QString m_folder;
    const qsizetype m_pendingLimit;
    mutable std::mutex m_mutex;
    RecordFile m_writer;
    // The month of the open file, and where its next record goes (-1: ask the file). Events
    // come by the hundred thousand when a backlog is worked off; neither the name nor the size
    // is asked again for each while the file under the name stays the same.
    EventMonth m_writerMonth = -1;
    int64_t m_appendAt = -1;
    std::deque<event20> m_pending; // check bytes filled in, oldest first
    std::vector<event20> m_run;    // the next records of one month, as one transfer takes them
    EventWriteStatus m_status;
    bool m_failing = false; // the latest attempt left events kept back or lost
    uint64_t m_lostWhileFailing = 0;
};
