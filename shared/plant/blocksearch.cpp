#include "shared/plant/blocksearch.h"

#include "shared/model/blocktelegrams.h"
#include "shared/model/byteorder.h"
#include "shared/model/deviceid.h"
#include "shared/plant/blockevents.h"

#include <algorithm>

using namespace blocktransfer;

namespace {

// A record logged after the completing reply cannot belong to the block any more: one stamped
// later than the reply, or one further on in the reply's own hourly file.
bool afterCompletion(const canmsg20& record, ZvDateTime eventtime, LogOffset replyoffset) {
    if (record.time > eventtime)
        return true;
    return hourNumber(record.time) == hourNumber(eventtime) &&
           canOffset(record) > static_cast<uint32_t>(replyoffset);
}

} // namespace

BlockSearch::BlockSearch(const QString& dbdir) { m_log.init(dbdir); }

blockrecord BlockSearch::searchevent(uint8_t kind, uint16_t address, ZvDateTime eventtime,
                                     LogOffset replyoffset, ZvDateTime starttime,
                                     LogOffset startoffset) {
    const std::lock_guard lock(m_mutex);
    blockrecord block{};
    canmsg20 start{};
    if (m_log.readcan(start, CanReadMode::AtOffset, static_cast<uint32_t>(startoffset),
                      starttime) != ZvResult::Done)
        return block;
    if (start.command != commandStart || start.data[3] != kind ||
        start.zone != deviceZone(address) || start.sender != deviceAddress(address))
        return block;

    const uint16_t blockid = readBigEndian16(start.data);
    const uint8_t dataReceiver = start.data[2] == startToAll ? broadcastAddress : start.receiver;
    block.kind = kind;
    block.zone = start.zone;
    block.length = start.data[5];
    uint16_t sum = 0;
    int count = 0;
    for (;;) {
        canmsg20 record{};
        if (m_log.readcan(record, CanReadMode::Next) != ZvResult::Done)
            return block;
        if (afterCompletion(record, eventtime, replyoffset))
            return block;
        if (record.zone != start.zone || record.sender != start.sender)
            continue;
        if (record.command == commandData && record.receiver == dataReceiver &&
            record.kind == dataKind) {
            const int length = std::min<int>(record.length, canMaxDataLength);
            for (int k = 0; k < length && count < block.length; ++k, ++count) {
                block.data[count] = record.data[k];
                sum = static_cast<uint16_t>(sum + record.data[k]);
            }
        } else if (record.command == commandEnd && record.receiver == start.receiver &&
                   readBigEndian16(record.data) == blockid) {
            block.valid = count == block.length && readBigEndian16(record.data + 2) == sum;
            return block;
        }
    }
}

blockrecord BlockSearch::searchevent(const event20& event) {
    const std::optional<uint8_t> kind = blockevents::kindOfEvent(event.type);
    const std::optional<ZvDateTime> starttime = blockevents::startTime(event.value2);
    if (!kind || !starttime)
        return blockrecord{};
    return searchevent(*kind, event.address, event.time, LogOffset{event.source}, *starttime,
                       LogOffset{event.value1});
}
