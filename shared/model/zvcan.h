#pragma once

#include "platform/recordfile.h"
#include "shared/model/canmsg20.h"
#include "shared/model/resultcodes.h"
#include "shared/model/zvbasic.h"
#include "shared/model/zvdatetime.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <filesystem>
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

// How a reader answers a record that stays invalid.
enum class CanInvalidRecords : uint8_t {
    // The scanner threads follow the log unattended: once a newer file exists, a record still
    // invalid after 15 reads is passed over as damaged, and more than 20 invalid reads in a row
    // are reported as nothing more.
    GiveUpAfterRepeats,
    // The plant link's reader serves callers that look at each answer: every invalid read is
    // reported as such, Next leaves a file only at its end, and the caller steps past a damaged
    // record itself with AtOffset.
    ReportEachTime,
};

// Tells a reader that waits at the end of a log file when to look for a newer one. With a year
// of hourly files a listing of the folder takes milliseconds, while a reader polls ten times a
// second or more, so the folder is listed again only when it may have changed: when its
// modification time differs from the one seen before the last listing (checked at most every
// 100 ms), and a few more times within two seconds of a change, because some file systems keep
// that time only to a second or two and a file begun in the same tick would not move it. No
// clock of this PC or of the writing PC is compared with a file's name or time.
class NewerLogFileWatch {
  public:
    using Clock = std::chrono::steady_clock;

    // Whether a reader at the end of the log file `file` in `folder` should list the folder now.
    // Always yes until a listing from that very file has found nothing newer.
    bool mustLook(const QString& folder, const QString& file, Clock::time_point now);
    // The listing that mustLook asked for found no file after `file`.
    void foundNone(const QString& file) { m_file = file; }
    // The reader has moved on; the next file it waits in is looked at afresh.
    void forget() { m_file.clear(); }

  private:
    using Stamp = std::optional<std::filesystem::file_time_type>;

    QString m_file; // where the last fruitless listing started from
    Stamp m_stamp;  // the folder's modification time before that listing
    Clock::time_point m_stampSeen{};
    Clock::time_point m_lastLook{};
    Clock::time_point m_nextCheck{};
};

// Reader of the message log: one file of 32-byte telegrams per hour in "CAN-Data", written by
// the gateway while it is read. A record counts only when it sits where its position word says,
// carries a time of its file's hour and lies between the start time and two days after now; the
// last good record marks where the reader stands. Every position is the instance's own: each
// thread that reads the log owns its reader.
class TZVCAN : public TZVBasic {
  public:
    // Folder that holds "CAN-Data", with or without a trailing separator; no record before
    // starttime is valid.
    void init(const QString& folder, ZvDateTime starttime,
              CanInvalidRecords invalid = CanInvalidRecords::GiveUpAfterRepeats);

    // Reads one record into msg. Done, NotFound, NoMore, or InvalidRecord with the last good
    // record in msg. offset and time are used by AtOffset and time by LastOfHour. AtOffset off
    // the record grid is Refused and leaves msg and the reader where they were.
    //
    // Next at the end of the newest file costs one positional read. Within a second after a
    // record it also asks whether the next hour's file exists (the gateway begins it right after
    // the last record of an hour); beyond that NewerLogFileWatch decides when the folder is
    // listed, so a new file is found within a second of its appearing, whatever its hour.
    ZvResult readcan(canmsg20& msg, CanReadMode mode, uint32_t offset = 0, ZvDateTime time = 0);
    void shutdown();
    // Size of the open file in bytes, 0 when none is open.
    int64_t filesize() const;
    // Full path of the open file, empty when none is open.
    QString openpath() const;
    // Up to count whole records of the open file from byte pos on, as they are stored; the number
    // read, or -1 when the file cannot be read.
    int64_t readrecords(int64_t pos, canmsg20* records, int64_t count) const;
    // The record sits at pos of the open file as its position word says, carries a time of the
    // file's hour and is not older than the start time. Unlike a read, this asks no clock, so a
    // PC whose clock runs behind the writer's does not take good records for damaged ones.
    bool fitsfile(const canmsg20& record, int64_t pos) const;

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
    // Records passed over because they stayed invalid while a newer file existed, and torn
    // records at the end of a finished file; each skip is also reported in the log category
    // "zelva.messagelog".
    uint64_t skippedrecords() const { return m_skipped; }

  private:
    enum class Opened { Already, Now, Failed };
    // What lies at a position of the open file.
    enum class Fetched { Record, End, Torn, Failed };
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
    // True when the log file of the hour after the one of path exists; settles on it.
    bool nextHourExists(const QString& path);
    ZvResult readNext(canmsg20& msg);
    ZvResult leaveFile(canmsg20& msg, int64_t next);
    Fetched fetch(canmsg20& record, int64_t pos) const;
    ZvResult judge(canmsg20& msg, const canmsg20& record, int64_t pos);
    ZvResult readAt(canmsg20& msg, int64_t pos);
    ZvResult readLast(canmsg20& msg, ZvResult tooShort);
    // The first valid record between from and size, taken as the last good one.
    ZvResult resync(canmsg20& msg, int64_t from, int64_t size);
    void takeGood(canmsg20& msg, const canmsg20& record);
    void countSkipped(const QString& path, int64_t records, int64_t from);
    bool valid(const canmsg20& record, int64_t pos) const;
    bool stuck() const;
    QString logFolder() const;

    RecordFile m_file;
    QString m_base;
    QString m_canpath;
    ZvDateTime m_filetime = 0;
    int64_t m_fileHour = 0; // hour number of m_filetime
    ZvDateTime m_starttime = 0;
    QString m_curname;
    CanInvalidRecords m_invalidRecords = CanInvalidRecords::GiveUpAfterRepeats;
    uint32_t m_invalid = 0; // invalid reads in a row, counted under GiveUpAfterRepeats only
    canmsg20 m_lastgood{};
    // Set once Next has left the file of the last good record for this one, before any record of
    // it was good: the reader stands before its first record.
    QString m_pendingPath;
    uint64_t m_skipped = 0;
    std::optional<int64_t> m_openHour; // hour number of the open file when opened by a time

    NewerLogFileWatch m_watch;
    // Set when a record is taken; the first poll at the end after it starts the eager second.
    bool m_tookRecord = false;
    NewerLogFileWatch::Clock::time_point m_eagerUntil{};
    QString m_nextHourOf; // the path of the file that m_nextHourName follows
    QString m_nextHourName;
    std::filesystem::path m_nextHourFile;
};
