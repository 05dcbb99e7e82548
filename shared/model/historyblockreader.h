#pragma once

#include "platform/recordfile.h"
#include "shared/model/resultcodes.h"
#include "shared/model/transport.h"
#include "shared/model/zvfahrt.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Own offsets are 32-bit: no record past this one can carry its own, so no pass reads beyond it.
inline constexpr int64_t largestRecordOffset =
    int64_t{UINT32_MAX} / int64_t{sizeof(transport)} * int64_t{sizeof(transport)};

// Reads a history file forward from a given record to its end, many records per transfer, and
// hands the records out one by one. It checks each record as TZVFahrt's First and Next do: a
// record whose own offset differs from its position is damaged and stepped over (counted in
// skippedrecords) unless it is the last whole one of the file, which may still be in writing; a
// torn record at the end ends the pass. Other programs append to the file and rewrite flags in
// it meanwhile: a pass sees the records as they were when their block was read, and ends at the
// end of the file as the last block found it, so that appends made later wait for the next pass.
// One instance belongs to one thread.
class HistoryBlockReader {
  public:
    static constexpr int64_t defaultBlockRecords = 4096;

    explicit HistoryBlockReader(int64_t blockRecords = defaultBlockRecords);

    // Names the file the passes read; it is opened by the first pass.
    void open(const QString& path);
    void close();
    const QString& path() const { return m_path; }
    // The size of the file now, opening it (or the one that has replaced it under its name)
    // first; -1 when it cannot be opened.
    int64_t filesize();

    // Begins a pass at from, opening the file (or the one that has replaced it under its name).
    // Records after last, when given, are left for a later pass. Done; NotOpen when the file
    // cannot be opened; Refused for an offset off the record grid. When not Done, next() gives
    // the same.
    ZvResult start(HistoryOffset from, std::optional<HistoryOffset> last = std::nullopt);
    // Done with the next record that carries its own offset. NoMore at the end of the pass (and
    // before a damaged last record); Refused for a torn record at the end or a failed read. The
    // pass ends there; position() tells where a later pass goes on.
    ZvResult next(transport& t);

    // Where next() reads: after the pass has ended, the record a later pass must begin with.
    int64_t position() const { return m_pos; }
    // Damaged records stepped over, all passes together. The caller reports them, in its own
    // words and log category.
    uint64_t skippedrecords() const { return m_skipped; }

  private:
    bool openFile();
    bool fill();
    bool lastOfFile() const;
    ZvResult end(ZvResult result);

    const int64_t m_blockRecords;
    QString m_path;
    RecordFile m_file;
    std::vector<transport> m_block;
    int64_t m_count = 0;                 // whole records in the block
    int64_t m_index = 0;                 // the next of them to look at
    bool m_short = false;                // the block ended at the end of the file
    bool m_torn = false;                 // and the file ended in part of a record
    int64_t m_pos = 0;                   // file offset of the record at m_index
    int64_t m_end = 0;                   // no record at or beyond this is handed out
    ZvResult m_ended = ZvResult::NoMore; // what next() gives once the pass has ended
    bool m_running = false;
    uint64_t m_skipped = 0;
};
