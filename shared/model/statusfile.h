#pragma once

#include "platform/recordfile.h"
#include "shared/model/resultcodes.h"
#include "shared/model/zvstatus.h"

#include <QString>

#include <cstdint>

inline QString statusFileName() { return QStringLiteral("ZV20Status.zvw"); }
inline QString status2FileName() { return QStringLiteral("ZV20Status2.zvw"); }

// One device status file: a record for every device id, record n at n times the record size and
// carrying n in its first two bytes. Handles are opened on first use and kept; both follow the
// name when another program puts a new file in place (the reset does at every main start).
class StatusFile {
  public:
    StatusFile(const QString& path, int64_t recordSize);

    // record's first two bytes name the device. Done, NotOpen, or Refused when the record is not
    // there whole or carries another id; record is changed only on Done.
    ZvResult read(void* record);
    // Overwrites the record of the id in record's first two bytes. Done, NotOpen, or Refused
    // when that record lies beyond the end of the file or the write failed.
    ZvResult write(const void* record);
    void close();

    // Opens the file read-only, reads one record and closes it again.
    static ZvResult readOnce(const QString& path, int64_t recordSize, void* record);
    // Puts a file of all records, zero but their ids, in place of path. Done, NotOpen when the
    // new file could not be created, Refused when writing or renaming it failed (the old file
    // then stays as it was).
    static ZvResult reset(const QString& path, int64_t recordSize);

  private:
    QString m_path;
    int64_t m_recordSize;
    RecordFile m_reader;
    RecordFile m_writer;
};

// Both status files of one shared data folder, as the plant link holds them.
class StatusFiles {
  public:
    explicit StatusFiles(const QString& dbdir);

    ZvResult readstatus(zvstatus& record) { return m_status.read(&record); }
    ZvResult readstatus2(zvstatus2& record) { return m_status2.read(&record); }
    ZvResult writestatus(const zvstatus& record) { return m_status.write(&record); }
    ZvResult writestatus2(const zvstatus2& record) { return m_status2.write(&record); }
    // Both files anew, all records empty; the second is left alone when the first failed.
    ZvResult resetstatusfiles();
    void close();

  private:
    QString m_dbdir;
    StatusFile m_status;
    StatusFile m_status2;
};

QString statusFilePath(const QString& dbdir);
QString status2FilePath(const QString& dbdir);
