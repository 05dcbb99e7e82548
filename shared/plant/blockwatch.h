#pragma once

#include "shared/model/canmsg20.h"
#include "shared/model/zvdatetime.h"

#include <array>
#include <cstdint>
#include <mutex>

class EventFiles;

// The main program's watch on the blocks that central controls send to the PC: it follows each
// block from its start telegram to the gateway's reply in the message log and writes one event
// when the block was received complete. The gateway answers the blocks itself; this only reads
// what it logged. One entry per zone: a new start replaces the zone's open block.
//
// handlemessage is called by the first message-log scanner on its own thread; every call runs
// under the watch's own lock, so a call from any other thread is safe as well.
class BlockWatch {
  public:
    explicit BlockWatch(EventFiles& events);

    // Takes one log record of the block commands (start, data, end, reply; the whole record with
    // its position word and time). True for starts and replies, false for every other command;
    // the scanner writes no event of its own for any of the four. A reply with code 33 to the
    // zone's open block writes its event; any reply code other than 17 and 33 drops the block.
    // A confirmation from the PC that matches no block followed here (its start was not seen)
    // writes nothing and is reported with the block's number.
    bool handlemessage(const canmsg20& record);

    // Block events handed to the event files, and blocks dropped on a refusing reply (each drop is
    // also reported in the log category "zelva.plant").
    uint64_t eventswritten() const;
    uint64_t droppedblocks() const;

  private:
    struct Entry {
        uint8_t kind = 0;
        uint16_t block = 0;
        uint8_t sender = 0;
        uint8_t receiver = 0;
        uint32_t startoffset = 0;
        ZvDateTime starttime = 0;
        bool active = false;
    };

    void start(const canmsg20& record);
    void reply(const canmsg20& record);

    EventFiles& m_events;
    mutable std::mutex m_mutex;
    std::array<Entry, 256> m_entries{};
    uint64_t m_written = 0;
    uint64_t m_dropped = 0;
    uint64_t m_unfollowed = 0;
};
