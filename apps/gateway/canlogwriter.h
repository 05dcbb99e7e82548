#pragma once

#include "apps/gateway/tickclock.h"
#include "platform/recordfile.h"
#include "shared/model/canmsg20.h"
#include "shared/model/resultcodes.h"
#include "shared/services/failurerun.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The only writer of the message log: appends each record to the hourly file of the record's
// own time in "CAN-Data" of the shared data folder, and keeps that file open until a record of
// another hour arrives. Readers in other programs follow the file while it grows, so a record is
// either on file whole, at the offset its position word names, or not at all.
class CanLogWriter {
  public:
    // The shared data folder, with or without a trailing separator; the clock times the runs of
    // lost records in the log.
    explicit CanLogWriter(const QString& dataFolder, TickClock clock = steadyTickClock());

    // Appends one record. Its position word keeps the line number in bits 28-31; the low bits
    // receive the record's offset, taken from the real end of the file, and the caller's record
    // changes only once it is on file. Done; NotOpen when the file cannot be opened; Refused when
    // the write failed or the file is full (the offset no longer fits the position word). Every
    // record that does not reach the file is counted; the log tells a run of them without
    // flooding: the first at once, then a count at most once a minute, and the end of the run
    // with how long it lasted when a record reaches the file again.
    ZvResult writecanlog(canmsg20& record);
    void closecanlog();

    // Full path of the open file, empty when none is open.
    QString openpath() const { return m_file.path(); }
    // Records that did not reach the log.
    uint64_t lostRecords() const { return m_lost; }
    // False from a record that did not reach the log until one does again.
    bool writable() const { return !m_losses.failing(); }
    // Told on the thread that writes whenever writable() changes.
    void setOnWritableChanged(std::function<void(bool)> changed) {
        m_onWritableChanged = std::move(changed);
    }
    // Torn records that a crash had left at the end of a file and that were overwritten.
    uint64_t tornTails() const { return m_tornTails; }

  private:
    bool openHourOf(double time);
    ZvResult lose(const canmsg20& record, const char* why);
    void landed();

    QString m_folder; // "CAN-Data" of the shared data folder
    RecordFile m_file;
    std::optional<int64_t> m_openHour;
    uint64_t m_lost = 0;
    uint64_t m_tornTails = 0;
    TickClock m_clock;
    FailureRun m_losses;
    std::function<void(bool)> m_onWritableChanged;
};
