#pragma once

#include "apps/main/eventtable.h"
#include "apps/main/logfollower.h"
#include "shared/link/eventfiles.h"
#include "shared/link/eventreader.h"
#include "shared/model/canmsg20.h"
#include "shared/model/resultcodes.h"
#include "shared/model/zvcan.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TZVFE;

// The block transfer's watch of the blocks that central controls send (its handlemessage).
using BlockHandler = std::function<void(const canmsg20&)>;

// How the first scanner found its starting point.
enum class ScanStart : uint8_t {
    AfterLastEvent,     // after the log record that the last event was made from
    AfterLastEventTime, // that record is gone: at the first log record later than the event
    LogStart,           // no event yet: at the first valid record of the log
};

// The work of the first scanner thread (CANscan1): turns the telegrams of the message log into
// events, by the table of eventtable.h, and hands the telegrams of blocks to the block transfer.
// It owns its log reader, its event reader and its tables; the events go to the plant link's
// event files. One thread uses an instance.
//
// The events of a run of telegrams are written together, in their order: when the batch is full,
// when the log has nothing new, before a block telegram goes to the block transfer (which writes
// events of its own) and at shutdown. A batch that never reaches the file (the process is killed)
// costs nothing: a new scanner takes up the log after the telegram of the last event on file.
class EventScanner {
  public:
    // The tables start empty: no zone state, nothing suppressed, every command enabled.
    EventScanner(TZVFE& link, BlockHandler handlemessage);
    EventScanner(const EventScanner&) = delete;
    EventScanner& operator=(const EventScanner&) = delete;

    // Finds where the scan takes up its work. After the last good event the scan goes on with
    // the log record that follows the one the event was made from. When that record cannot be
    // read (or no longer carries the event's time, as after a repair of its file), the scan begins
    // at the first record later than the event; with no event at all, at the first valid record
    // of the log. False while the log holds no record to begin with; the caller asks again later.
    bool findstart();
    // After a findstart that found its record: how it was found.
    ScanStart startkind() const { return m_startkind; }

    // Takes the next record of the log and handles it. Done when a record was taken, whether or
    // not it made an event; otherwise the reader's answer, and the events made so far are
    // written before the caller waits for the next poll.
    ZvResult scanone();

    // One telegram of the plant: makes at most one event for the batch, or hands a block
    // telegram to the block transfer. False when the command makes no event and is no block
    // command; the scanner then passes its telegrams over for the rest of its run.
    bool HandleCanMessage(const canmsg20& telegram);
    // One message that a program of the PC put into the log; makes at most one event.
    void HandlePcMessage(const canmsg20& telegram);

    // Writes the events made and not yet written.
    void flushevents();
    // Writes what is made and lets go of the log.
    void shutdown();

    // Events on file after their batch was written; the event files tell of those kept back or
    // lost.
    uint64_t eventswritten() const { return m_written; }

  private:
    void handle(const canmsg20& telegram);
    bool holds(const EventRule& rule, const canmsg20& telegram);
    bool secondReport(const EventRule& rule, const canmsg20& telegram);
    void write(const EventRule& rule, const canmsg20& telegram);

    TZVFE& m_link;
    EventFiles& m_events;
    EventReader m_reader;
    TZVCAN m_can;
    LogFollower m_follower{m_can};
    BlockHandler m_handlemessage;
    // Per zone, D0 of the zone's last command-71 telegram.
    std::array<uint8_t, 256> m_zonestate{};
    // Per device id: in the low byte the bits that command 155 with D0 = 68 reported, in the high
    // byte those whose first such report was swallowed.
    std::vector<uint16_t> m_suppression;
    std::array<bool, 256> m_enabled;
    // The record findstart found and that is still to be handled.
    std::optional<canmsg20> m_first;
    // Events made and not yet written, oldest first.
    std::vector<event20> m_batch;
    ScanStart m_startkind = ScanStart::LogStart;
    uint64_t m_written = 0;
};
