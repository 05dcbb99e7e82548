#pragma once

#include "platform/recordfile.h"
#include "shared/model/canmsg20.h"
#include "shared/model/resultcodes.h"
#include "shared/model/zvbasic.h"
#include "shared/model/zvdatetime.h"

#include <QString>

#include <cstdint>
#include <optional>

enum class CanReadMode : uint8_t {
    First = 0,      // first record of the oldest file
    Previous = 1,   // record before the last good one, across files
    AtOffset = 2,   // record at an offset of the file of a time
    Next = 3,       // record after the last good one, across files
    Last = 4,       // last record of the newest file
    LastOfHour = 5, // last record of the file of a time
};

enum class CanFindMode : uint8_t {
    First = 0,
    Previous = 1, // the file before the current one
    OfTime = 2,   // the file of a time, when it exists
    Next = 3,     // the file after the current one
    Last = 4,
};

// Reader of the message log: one file of 32-byte telegrams per hour in "CAN-Data", written by
// the gateway while it is read. A record counts only when it sits where its position word says,
// carries a time of its file's hour and lies between the start time and two days after now; the
// last good record marks where the reader stands. One instance belongs to one thread.
class TZVCAN : public TZVBasic {
  public:
    // Folder that holds "CAN-Data"; no record before starttime is valid.
    void init(const QString& folder, ZvDateTime starttime);

    // Reads one record into msg. Done, NotFound, NoMore, or InvalidRecord with the last good
    // record in msg. offset and time are used by AtOffset and time by LastOfHour. AtOffset off
    // the record grid is Refused and leaves msg and the reader where they were.
    ZvResult readcan(canmsg20& msg, CanReadMode mode, uint32_t offset = 0, ZvDateTime time = 0);
    void shutdown();
    // Size of the open file in bytes, 0 when none is open.
    int64_t filesize() const;

    static QString candbname(ZvDateTime time);
    ZvResult opencanfilebytime(ZvDateTime time);
    // Opens a log file by its full path; its name decides the hour its records must carry.
    ZvResult opencanfilebyname(const QString& path);
    // The file time becomes the hour named by path, or time when the name names none.
    void setcanfiletime(const QString& path, ZvDateTime time);
    // Settles on a log file by the sorted listing of "CAN-Data": Done, NotFound or FolderMissing.
    ZvResult findcan(ZvDateTime time, CanFindMode mode);
    // Between the start time and now + 2 days, both ends included.
    bool timecheck(ZvDateTime time) const;
    bool checkcanmsgtime(ZvDateTime time) const;

    ZvDateTime filetime() const { return m_filetime; }
    // Full path of the file the last findcan settled on.
    const QString& canpath() const { return m_canpath; }
    // Records passed over because they stayed invalid while a newer file existed; each skip is
    // also reported in the log category "zelva.messagelog".
    uint64_t skippedrecords() const { return m_skipped; }

  private:
    enum class Opened { Already, Now, Failed };
    Opened openLog(const QString& path);
    // True when a file is open, after following a replacement of one that was open already.
    bool usable(Opened opened);
    // The file of the hour of time; does not build its name again while that file is open.
    Opened openFileOf(ZvDateTime time);
    void fileChanged();
    // A repair may have put a new file in place under the open name; true when it is open now.
    bool followReplacement();
    // Settles on the nearest log file after (Next) or before (Previous) the one named name, by one
    // pass over the unsorted listing: Done, NotFound or FolderMissing.
    ZvResult stepLogFile(const QString& name, CanFindMode mode);
    ZvResult readNext(canmsg20& msg);
    ZvResult readAt(canmsg20& msg, int64_t pos);
    ZvResult readLast(canmsg20& msg, ZvResult tooShort);
    // The first valid record between from and size, taken as the last good one.
    ZvResult resync(canmsg20& msg, int64_t from, int64_t size);
    void takeGood(canmsg20& msg, const canmsg20& record);
    void countSkipped(const QString& path, int64_t records, int64_t from);
    bool valid(const canmsg20& record, int64_t pos) const;
    QString logFolder() const;

    RecordFile m_file;
    QString m_base;
    QString m_canpath;
    ZvDateTime m_filetime = 0;
    int64_t m_fileHour = 0; // hour number of m_filetime
    ZvDateTime m_starttime = 0;
    QString m_curname;
    uint32_t m_invalid = 0;
    canmsg20 m_lastgood{};
    // Set once Next has left the file of the last good record for this one, before any record of
    // it was good: the reader stands before its first record.
    QString m_pendingPath;
    uint64_t m_skipped = 0;

    // Files only grow, so a size once seen stays true; it is looked at again only when a read
    // would go beyond it.
    int64_t m_knownSize = 0;
    std::optional<int64_t> m_openHour; // hour number of the open file when opened by a time
};
