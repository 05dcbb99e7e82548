#pragma once

#include "shared/model/canmsg20.h"
#include "shared/model/resultcodes.h"
#include "shared/model/zvcan.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// Follows the message log as TZVCAN's Next does, record after record across the hourly files,
// but reads the records that are already there in blocks: a scanner working off a backlog costs
// one read per block instead of one per record. Only a run of records that all pass the reader's
// checks is taken ahead; at the first one that does not (a record still being written, a damaged
// one, the end of a file) the reader's own Next takes over with its rules for waiting, skipping
// and moving to the next file.
class LogFollower {
  public:
    static constexpr int64_t blockRecords = 256;

    // can must stand where the following should begin (after a readcan that gave Done), and
    // must not be moved by others while this follower is in use, except with forget().
    explicit LogFollower(TZVCAN& can) : m_can(can) {}

    // The next record: Done, or what TZVCAN's Next answers.
    ZvResult next(canmsg20& record);
    // Drops what was read ahead; for a reader that was put elsewhere.
    void forget();

  private:
    bool readAhead();

    TZVCAN& m_can;
    std::array<canmsg20, blockRecords> m_block;
    std::size_t m_count = 0;
    std::size_t m_taken = 0;
    // The record the reader stands on, when this follower knows it.
    std::optional<canmsg20> m_last;
};
