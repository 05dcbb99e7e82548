#pragma once

#include "platform/recordfile.h"
#include "shared/link/eventfilename.h"
#include "shared/link/eventreader.h"
#include "shared/model/event20.h"
#include "shared/model/resultcodes.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// Follows the event files as the event reader's Next does, but reads the events that are already
// there in blocks: working off a backlog costs one read per block instead of one per event. Only
// a run of events that all pass the reader's checks is taken ahead; at the first one that does
// not (an event still being written, a damaged one, the end of a file) the reader's own Next
// takes over with its rules for waiting, skipping and moving to the next month file.
class EventFollower {
  public:
    static constexpr int64_t blockRecords = 256;

    // reader must stand where the following should begin (after a read that gave Done), and
    // must not be moved by others while this follower is in use, except with forget().
    explicit EventFollower(EventReader& reader) : m_reader(reader) {}

    // The next event and its record number: Done, or what the reader's Next answers.
    ZvResult next(event20& record, EventRecordNo& recno);
    // Drops what was read ahead; for a reader that was put elsewhere.
    void forget();

  private:
    void readAhead(EventRecordNo after);

    EventReader& m_reader;
    RecordFile m_file;
    std::optional<EventMonth> m_fileMonth; // the month the file read ahead in is named for
    std::array<event20, blockRecords> m_block;
    std::size_t m_count = 0;
    std::size_t m_taken = 0;
    uint32_t m_firstNo = 0;
};
