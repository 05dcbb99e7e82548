/*
 * Follows blocks to the PC by their start and reply telegrams and writes an event for each one
 * confirmed complete. start() fills the zone's entry; reply() matches the block number and both
 * addresses against it, then closes the entry by writing the event or dropping the block. The
 * event holds the log positions of start and reply, between which BlockSearch later reads the
 * data. Entries and counters are shared under one mutex, which handlemessage takes before calling
 * either helper.
 */
#include "shared/plant/blockwatch.h"

#include "shared/link/eventfiles.h"
#include "shared/model/blockassembly.h"
#include "shared/model/blocktelegrams.h"
#include "shared/model/byteorder.h"
#include "shared/model/deviceid.h"
#include "shared/model/event20.h"
#include "shared/plant/blockevents.h"
#include "shared/plant/plantlog.h"

using namespace blocktransfer;

BlockWatch::BlockWatch(EventFiles& events) : m_events(events) {}

bool BlockWatch::handlemessage(const canmsg20& record) {
    switch (record.command) {
    case commandStart: {
        const std::lock_guard lock(m_mutex);
        start(record);
        return true;
    }
    case commandReply: {
        const std::lock_guard lock(m_mutex);
        reply(record);
        return true;
    }
    // Data and end telegrams need no tracking here, since the reply already carries the verdict on
    // them.
    default:
        return false;
    }
}

void BlockWatch::start(const canmsg20& record) {
    // Only the blocks the gateway takes are followed.
    if (!BlockAssembly::opensBlock(record))
        return;
    // The zone is a byte and the array has 256 entries, so the index needs no range check.
    Entry& entry = m_entries[record.zone];
    entry.kind = record.data[3];
    entry.block = readBigEndian16(record.data);
    entry.sender = record.sender;
    entry.receiver = record.receiver;
    entry.startoffset = canOffset(record);
    entry.starttime = record.time;
    entry.active = true;
}

void BlockWatch::reply(const canmsg20& record) {
    Entry& entry = m_entries[record.zone];
    const uint16_t block = readBigEndian16(record.data);
    const uint8_t code = record.data[2];
    // A reply to the block goes back the way the block came.
    if (entry.block != block || record.receiver != entry.sender ||
        record.sender != entry.receiver) {
        // The central control takes a confirmed block as delivered and does not send it again.
        if (code == replyComplete && record.sender == pcAddress) {
            ++m_unfollowed;
            qCWarning(lcPlant).noquote()
                << QStringLiteral("block %1 of zone %2 confirmed to device %3 without its start "
                                  "in view: it is not read back; %4 block(s) so in all")
                       .arg(block)
                       .arg(record.zone)
                       .arg(record.receiver)
                       .arg(m_unfollowed);
        }
        return;
    }
    // Only the start was accepted; the entry stays active until the final reply.
    if (code == replyAccepted)
        return;
    if (code != replyComplete) {
        // A repeated refusal finds the entry inactive and is not counted twice.
        if (entry.active) {
            entry.active = false;
            ++m_dropped;
            qCWarning(lcPlant).noquote()
                << QStringLiteral("block %1 of zone %2 from device %3 refused with reply code %4; "
                                  "%5 block(s) dropped in all")
                       .arg(entry.block)
                       .arg(record.zone)
                       .arg(entry.sender)
                       .arg(code)
                       .arg(m_dropped);
        }
        return;
    }
    // A repeated confirmation, or one after a refusal, writes no second event.
    if (!entry.active)
        return;
    entry.active = false;
    event20 event{};
    // The reply's receiver is the device that sent the block: zone 2 and device 5 give 0x0205, the
    // address BlockSearch compares with the start telegram.
    event.address = makeDeviceId(record.zone, record.receiver);
    event.type = blockevents::eventType(entry.kind);
    event.value1 = entry.startoffset;
    event.value2 = blockevents::startHour(entry.starttime);
    event.source = canOffset(record);
    // The reply's time, which BlockSearch uses as its limit; the start's time survives only as the
    // hour in value2.
    event.time = record.time;
    // The event files keep an event they could not write for their next write and report it.
    m_events.writeevent(event);
    ++m_written;
}

uint64_t BlockWatch::eventswritten() const {
    const std::lock_guard lock(m_mutex);
    return m_written;
}

uint64_t BlockWatch::droppedblocks() const {
    const std::lock_guard lock(m_mutex);
    return m_dropped;
}
