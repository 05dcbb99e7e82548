#pragma once

#include "shared/model/canmsg20.h"
#include "shared/model/resultcodes.h"
#include "shared/model/zvcan.h"
#include "shared/model/zvdatetime.h"

#include <QString>

#include <cstdint>

// Which log file repaircanfile checks and rewrites.
enum class LogRepair : uint8_t {
    NewestFile, // the newest file of the log, rewritten only when its end is damaged
    OpenFile,   // the file the reader has open, rewritten without a check
};

// The plant link's reader of the message log: single records for callers without a reader
// thread (block transfer, setup download, the monitor), and the repair of the newest log file at
// the main program's start. It reads through TZVCAN with the plant link's rules: an invalid
// record is reported as such on every read and Next leaves a file only at its end, so the caller
// decides how to step past damage; no time before earliestValidTime (validtime.h) is valid.
//
// Every position (the last good record, the file the last search settled on) belongs to the
// object, not to the program: each thread that reads the log owns a reader of its own, and one
// that moves its reader never moves another's.
class LinkLogReader {
  public:
    // The shared data folder, with or without a trailing separator. Opens and closes nothing.
    void init(const QString& folder);

    static QString candbname(ZvDateTime time) { return TZVCAN::candbname(time); }
    // Opens a log file by its full path; the hour in its name is the one its records must carry.
    // Done, or NotFound when it cannot be opened (no file is open then).
    ZvResult opencanfilebyname(const QString& path);
    // Opens the file of the hour of time; the file time becomes time itself.
    ZvResult opencanfilebytime(ZvDateTime time);
    void setcanfiletime(const QString& path, ZvDateTime time);
    // Settles on a log file (first, previous, of a time, next, last) and gives its full path:
    // Done, NotFound or FolderMissing.
    ZvResult findcan(CanFindMode mode, QString& path, ZvDateTime time);
    // Not before earliestValidTime, not after now + 2 days, and in the open file's hour.
    bool canrecordvalid(ZvDateTime time) const;
    // Reads one record: Done, NotFound, NoMore, or InvalidRecord with the last good record in
    // record. Modes as TZVCAN::readcan.
    ZvResult readcan(canmsg20& record, CanReadMode mode, uint32_t offset = 0, ZvDateTime time = 0);
    // Cuts a damaged end off a log file: Done (also when nothing was to do), NotFound when there
    // is no log file, NotOpen when it cannot be opened, Refused when the repaired copy cannot be
    // written or put in place, which leaves the file as it was.
    ZvResult repaircanfile(LogRepair which);

    // Size of the open file in bytes, 0 when none is open.
    int64_t filesize() const { return m_can.filesize(); }
    ZvDateTime filetime() const { return m_can.filetime(); }
    void shutdown() { m_can.shutdown(); }

  private:
    TZVCAN m_can;
};
