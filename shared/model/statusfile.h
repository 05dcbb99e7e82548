#pragma once

#include "platform/recordfile.h"
#include "shared/model/resultcodes.h"
#include "shared/model/zvstatus.h"

#include <QString>

#include <span>

inline QString statusFileName() { return QStringLiteral("ZV20Status.zvw"); }
inline QString status2FileName() { return QStringLiteral("ZV20Status2.zvw"); }

// One device status file of Record: a record for every device id, record n at n times the record
// size and carrying n in its id. Handles are opened on first use and kept; both follow the name
// when another program, or a reset, puts a new file in place. Only zvstatus and zvstatus2 files
// exist.
template <typename Record> class StatusFile {
  public:
    explicit StatusFile(const QString& path) : m_path(path) {}

    const QString& path() const { return m_path; }

    // record.id names the device. Done, NotOpen, or Refused when the record is not there whole,
    // carries another id, or the file is not a whole number of records long; record is changed
    // only on Done.
    ZvResult read(Record& record);
    // The records of the ids from firstId on, as many as `records` holds, in one read: for a
    // pass over every device, which would otherwise cost a read and a look at the name for each.
    // Done, NotOpen, or Refused as read; on Done a record that carries another id than its own
    // is not there whole and must not be taken (see holds).
    ZvResult readRun(uint16_t firstId, std::span<Record> records);
    static bool holds(uint16_t firstId, std::span<const Record> records, size_t index) {
        return records[index].id == static_cast<uint16_t>(firstId + index);
    }
    // Overwrites the record of record.id. Done, NotOpen, or Refused when that record lies beyond
    // the end of the file or the write failed.
    ZvResult write(const Record& record);
    // Puts a new file of all records, zero but their ids, under the name in one step; the old
    // file stays whole as it was when that fails. Done, NotOpen when the new file could not be
    // created, Refused when the disk had not the room or a write failed; reason, when given,
    // then says why.
    ZvResult reset(QString* reason = nullptr) const;
    void close();

    // Opens path read-only, reads one record and closes it again.
    static ZvResult readOnce(const QString& path, Record& record);

  private:
    // The reader open on the file the name leads to now; false when it cannot be opened.
    bool readerReady();

    QString m_path;
    RecordFile m_reader;
    RecordFile m_writer;
};

extern template class StatusFile<zvstatus>;
extern template class StatusFile<zvstatus2>;

QString statusFilePath(const QString& dbdir);
QString status2FilePath(const QString& dbdir);

// Both status files of one shared data folder, as the plant link holds them.
class StatusFiles {
  public:
    explicit StatusFiles(const QString& dbdir)
        : m_status(statusFilePath(dbdir)), m_status2(status2FilePath(dbdir)) {}

    ZvResult readstatus(zvstatus& record) { return m_status.read(record); }
    ZvResult readstatus2(zvstatus2& record) { return m_status2.read(record); }
    ZvResult writestatus(const zvstatus& record) { return m_status.write(record); }
    ZvResult writestatus2(const zvstatus2& record) { return m_status2.write(record); }
    // Both files anew, all records empty; the second is left alone when the first failed.
    ZvResult resetstatusfiles();
    void close();

    StatusFile<zvstatus>& status() { return m_status; }
    StatusFile<zvstatus2>& status2() { return m_status2; }

  private:
    StatusFile<zvstatus> m_status;
    StatusFile<zvstatus2> m_status2;
};
