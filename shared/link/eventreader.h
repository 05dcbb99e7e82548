#pragma once

#include "platform/recordfile.h"
#include "shared/link/eventfind.h"
#include "shared/link/eventrecord.h"
#include "shared/model/event20.h"
#include "shared/model/resultcodes.h"
#include "shared/model/zvdatetime.h"

#include <QString>

#include <cstdint>
#include <optional>

class EventFiles;

enum class EventReadMode : uint8_t {
    First = 0,    // the first event of the oldest file
    Previous = 1, // the event before the last good one, across files
    AtRecord = 2, // the event at a record number of a file
    Next = 3,     // the event after the last good one, across files
    Last = 4,     // the last event of the newest file
};

// Reads the event files of one shared data folder. The reader stands on the last good event it
// read: that event's file and record number are where Previous and Next go on from. Each thread
// owns its reader, so positioning one never moves another; the files are read by position, and
// a record that another thread or program is still writing fails its checks and is read again
// later.
class EventReader {
  public:
    explicit EventReader(const EventFiles& files);

    // Reads one event into record. recno is the record number AtRecord reads; Previous and Next
    // set it to the last good event's number first, and after every read it holds the number of
    // the last good event. path names the file of AtRecord; when empty, the file of the month of
    // t is read.
    // Done; NoMore at the start or the end of the events (Previous, Next); NotFound when no file
    // opens, no whole record is there, or the record fails its checks (record then holds it).
    // First, Previous and Next step over a record that fails its checks when a further whole
    // record follows it in its file, or a newer file follows the file it ends: such a record is
    // damaged for good and counted in skippedrecords. Only the last record of the newest file
    // may still be in writing; Next waits for it. AtRecord and Last refuse a damaged record.
    ZvResult readevent(event20& record, EventReadMode mode, const QString& path, ZvDateTime t,
                       EventRecordNo& recno);

    // Opens the file at path, or the file of the month of t when path is empty. The open file
    // is kept when it is the wanted one. Done, or NotFound.
    ZvResult openeventfile(const QString& path, ZvDateTime t);
    // Settles on an event file by the month-ordered listing of "Event-Data"; path gets its full
    // path. Done, NotFound, or FolderMissing.
    ZvResult findevents(EventFindMode mode, QString& path, ZvDateTime t);
    // Size of the file open for reading (see ::filesize); 0 when none.
    uint32_t filesize() const;
    void close();

    const QString& readpath() const;
    // Records stepped over as damaged for good; also reported in the log category
    // "zelva.events".
    uint64_t skippedrecords() const { return m_skipped; }

  private:
    enum class Opened { Already, Now, Failed };
    enum class Outcome { Good, Damaged, Short };
    // Records passed over in the file being read, counted once the reader is past them.
    struct Skips {
        int64_t from = -1;
        int64_t count = 0;
    };

    Opened open(const QString& path);
    // The open file, after following a replacement of one kept open from an earlier call.
    bool usable(Opened opened);
    bool followReplacement();
    int64_t sizeFor(int64_t pos);
    Outcome readAt(int64_t pos, event20& record) const;
    void takeGood(const event20& record, int64_t pos);
    ZvResult readOne(event20& record, int64_t pos);
    ZvResult readForward(event20& record, int64_t pos);
    ZvResult readBackward(event20& record, int64_t pos);
    // Walks the listing from the entry from: Done, NotFound or FolderMissing.
    ZvResult settle(EventFindMode mode, const QString& from, ZvDateTime t, QString& path);
    // The file after (Next) or before (Previous) the open one: Done, NotFound or FolderMissing.
    ZvResult step(EventFindMode mode, QString& path);
    void skip(Skips& skips, int64_t pos, int64_t records);
    void countSkipped(Skips& skips);

    QString m_folder;
    RecordFile m_file;
    QString m_readpath;
    std::optional<EventMonth> m_fileMonth; // the month the open file is named for
    // Files only grow while they are read, so a size once seen stays true; it is looked at
    // again only when a read would go beyond it.
    int64_t m_knownSize = 0;
    QString m_cursor;
    EventRecordNo m_goodNo{};
    QString m_goodPath; // the file of the last good event
    uint64_t m_skipped = 0;
};
