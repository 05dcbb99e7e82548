#pragma once

#include "platform/recordfile.h"
#include "shared/model/canmsg20.h"
#include "shared/model/resultcodes.h"

#include <QString>

#include <cstdint>
#include <optional>

// The only writer of the message log: appends each record to the hourly file of the record's
// own time in "CAN-Data" of the shared data folder, and keeps that file open until a record of
// another hour arrives. Readers in other programs follow the file while it grows, so a record is
// either on file whole, at the offset its position word names, or not at all.
class CanLogWriter {
  public:
    // The shared data folder, with or without a trailing separator.
    explicit CanLogWriter(const QString& dataFolder);

    // Appends one record. Its position word keeps the line number in bits 28-31; the low bits
    // receive the record's offset, taken from the real end of the file, and the caller's record
    // changes only once it is on file. Done; NotOpen when the file cannot be opened; Refused when
    // the write failed or the file is full (the offset no longer fits the position word). Every
    // record that does not reach the file is counted and reported.
    ZvResult writecanlog(canmsg20& record);
    void closecanlog();

    // Full path of the open file, empty when none is open.
    QString openpath() const { return m_file.path(); }
    // Records that did not reach the log.
    uint64_t lostRecords() const { return m_lost; }
    // Torn records that a crash had left at the end of a file and that were overwritten.
    uint64_t tornTails() const { return m_tornTails; }

  private:
    bool openHourOf(double time);
    ZvResult lose(const canmsg20& record, const char* why);

    QString m_folder; // "CAN-Data" of the shared data folder
    RecordFile m_file;
    std::optional<int64_t> m_openHour;
    uint64_t m_lost = 0;
    uint64_t m_tornTails = 0;
};
