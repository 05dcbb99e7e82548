#pragma once

#include "platform/recordfile.h"
#include "shared/model/resultcodes.h"
#include "shared/model/transport.h"
#include "shared/model/zvfahrt.h"

#include <QString>

#include <cstdint>
#include <vector>

// How the copy follows the history.
struct MirrorOptions {
    // Records before the end of the copy that the first pass after a start examines again.
    int recheckRecords = 1000;
    // Records before the resume position that each pass compares again, in turns through the
    // whole file, so that what changes in a transport after the copy took it closed (a
    // confirmation, a note of the station panel) reaches the copy too. 0: none.
    int sweepRecords = 1000;
    // How long a pass, and the whole-file copy, wait for the copy's lock while another copier of
    // this PC holds it.
    int passLockTimeoutMs = 100;
    int copyLockTimeoutMs = 10000;
};

// What the mirror did since it was made.
struct MirrorCounts {
    uint64_t passes = 0;
    uint64_t appended = 0;  // records appended to the copy
    uint64_t rewritten = 0; // records of the copy rewritten from the history
    // Records of the history that do not carry their own offset, copied as found.
    uint64_t damaged = 0;
    // Passes ended early: the copy's lock was held elsewhere, or a read or write failed. The
    // next pass tries again from the resume position.
    uint64_t failedpasses = 0;
    // Times the copy was cut back because the history had become shorter than it.
    uint64_t cut = 0;
};

// Keeps a copy of the transport history current: the whole file once (initialcopy), then in
// passes the records from the resume position on (pass). Record n of the copy is record n of the
// history, byte for byte: a record is appended to the copy only when the copy ends where it
// begins, and rewritten in place while the copy holds it open (flags & 3 is 0); the copy's
// earlier record of the same TAN is brought up to date with it, so its next link arrives too.
// The resume position moves to the last record of the leading run of closed ones, so a pass
// reads little more than what happened since the oldest open transport began.
//
// A record that does not carry its own offset is copied as it is found, so the copy never stops
// at it; the last record of the history is waited for instead, as it may still be in writing.
// The copy is changed in place only, under its lock (historylock.h), never replaced: readers of
// this PC always find it. One instance belongs to one thread.
class HistoryMirror {
  public:
    HistoryMirror(const QString& historyPath, const QString& copyPath,
                  const MirrorOptions& options = {});

    const QString& historyPath() const { return m_historyPath; }
    const QString& copyPath() const { return m_copyPath; }

    // Makes the copy equal to the whole records of the history, writing only what differs and
    // cutting off what the history does not hold; then the next pass is the first again. Done;
    // NoMore when there is no history (the copy stays as it is); NotOpen when the copy's lock
    // could not be had or a file could not be opened; Refused when a read or write failed.
    ZvResult initialcopy();
    // One pass: Done (also when it waits for a record still in writing); NoMore when there is no
    // history; NotOpen and Refused as for initialcopy, counted in failedpasses.
    ZvResult pass();

    HistoryOffset resumeposition() const { return HistoryOffset{static_cast<uint32_t>(m_resume)}; }
    const MirrorCounts& counts() const { return m_counts; }

  private:
    enum class Opened { Both, NoHistory, Failed };
    Opened openFiles();
    ZvResult walk(int64_t historyEnd, int64_t& copyEnd);
    void mirrorPredecessor(const transport& record, int64_t copyEnd);
    ZvResult sweep();
    bool writeRecord(int64_t pos, const transport& record);
    ZvResult failed(ZvResult result, const QString& why);

    const QString m_historyPath;
    const QString m_copyPath;
    const MirrorOptions m_options;
    RecordFile m_history;
    RecordFile m_copy;
    int64_t m_resume = 0;
    bool m_firstPass = true;
    int64_t m_sweep = 0;
    MirrorCounts m_counts;
    std::vector<transport> m_from;
    std::vector<transport> m_to;
};
