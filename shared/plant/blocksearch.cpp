/*
 * Rebuilds a received block from the message log, starting from the positions stored in its event.
 * The event form of searchevent decodes the event and calls the longer form, which reads the start
 * telegram at its offset and then walks forward record by record. A BlockAssembly collects the
 * data until the end telegram gives a verdict or the log passes the completing reply. The walk
 * depends on the reader's position, so the lock is held from the first read to the return.
 */
#include "shared/plant/blocksearch.h"

#include "shared/model/blockassembly.h"
#include "shared/model/blocktelegrams.h"
#include "shared/model/byteorder.h"
#include "shared/model/deviceid.h"
#include "shared/plant/blockevents.h"
#include "shared/plant/plantlog.h"

#include <QString>

#include <algorithm>

using namespace blocktransfer;

namespace {

// A record logged after the completing reply cannot belong to the block any more: one stamped
// later than the reply, or one further on in the reply's own hourly file.
bool afterCompletion(const canmsg20& record, ZvDateTime eventtime, LogOffset replyoffset) {
    if (record.time > eventtime)
        return true;
    // Offsets are compared only within the same hour, because each hourly file counts its own. The
    // reply itself is not past the limit, but being neither data nor end it is skipped by the
    // search loop.
    return hourNumber(record.time) == hourNumber(eventtime) &&
           canOffset(record) > static_cast<uint32_t>(replyoffset);
}

// A block that an event announced and that cannot be read back is told with what is known of it.
void notReadBack(const QString& block, const char* why) {
    qCWarning(lcPlant).noquote() << block << QStringLiteral("not read back:") << why;
}

QString blockName(uint16_t number, uint8_t zone, uint8_t sender) {
    return QStringLiteral("block %1 of zone %2 from device %3").arg(number).arg(zone).arg(sender);
}

} // namespace

BlockSearch::BlockSearch(const QString& dbdir) { m_log.init(dbdir); }

blockrecord BlockSearch::searchevent(uint8_t kind, uint16_t address, ZvDateTime eventtime,
                                     LogOffset replyoffset, ZvDateTime starttime,
                                     LogOffset startoffset) {
    const std::lock_guard lock(m_mutex);
    blockrecord block{};
    canmsg20 start{};
    // This read also places the reader, so the Next reads below continue right behind the start
    // telegram. The kind, zone and sender checks catch an offset that now holds some other start.
    if (m_log.readcan(start, CanReadMode::AtOffset, static_cast<uint32_t>(startoffset),
                      starttime) != ZvResult::Done ||
        start.command != commandStart || start.data[3] != kind ||
        start.zone != deviceZone(address) || start.sender != deviceAddress(address)) {
        notReadBack(QStringLiteral("block of kind %1 of zone %2 from device %3 (start at offset "
                                   "%4)")
                        .arg(kind)
                        .arg(deviceZone(address))
                        .arg(deviceAddress(address))
                        .arg(static_cast<uint32_t>(startoffset)),
                    "no matching start in the log");
        return block;
    }
    const QString name = blockName(readBigEndian16(start.data), start.zone, start.sender);
    if (!BlockAssembly::opensBlock(start)) {
        notReadBack(name, "its start is no block to the PC with data to all devices");
        return block;
    }

    BlockAssembly assembly(start);
    block.kind = kind;
    block.zone = start.zone;
    // The cap comes before the cast: an announced length of 300 would otherwise wrap to 44.
    block.length = static_cast<uint8_t>(std::min(assembly.announced(), maxBlockLength));
    // Called on both ways out of the loop, so a block that is not valid still carries the bytes
    // collected so far.
    const auto kept = [&] { std::copy_n(assembly.data(), assembly.kept(), block.data); };
    for (;;) {
        canmsg20 record{};
        if (m_log.readcan(record, CanReadMode::Next) != ZvResult::Done ||
            afterCompletion(record, eventtime, replyoffset)) {
            kept();
            notReadBack(name, "no end telegram in the log before its completion");
            return block;
        }
        // Zones send independently, so telegrams of other zones can lie between those of this
        // block.
        if (record.zone != start.zone)
            continue;
        if (assembly.isData(record)) {
            assembly.addData(record);
        } else if (assembly.isEnd(record)) {
            kept();
            const BlockVerdict verdict = assembly.verdict(record);
            block.valid = verdict == BlockVerdict::Complete;
            if (!block.valid)
                notReadBack(name, verdictText(verdict));
            return block;
        }
    }
}

blockrecord BlockSearch::searchevent(const event20& event) {
    const std::optional<uint8_t> kind = blockevents::kindOfEvent(event.type);
    const std::optional<ZvDateTime> starttime = blockevents::startTime(event.value2);
    if (!kind || !starttime)
        return blockrecord{};
    // event.source is the offset of the completing reply and value1 that of the start. Both are
    // LogOffset, so the compiler would not notice if they were swapped.
    return searchevent(*kind, event.address, event.time, LogOffset{event.source}, *starttime,
                       LogOffset{event.value1});
}
