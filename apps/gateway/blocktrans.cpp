/*
 * Sorts records by command and either answers them through the reply sender or hands them to the
 * number manager or the plant clock. A block runs through three commands: the start opens the
 * zone's entry and notes that zone for the line, data telegrams are added to it, and the end
 * judges it, closes it and sends the verdict. Blocks are kept per zone, while data telegrams find
 * theirs through the line.
 */
#include "apps/gateway/blocktrans.h"

#include "apps/gateway/blockslog.h"
#include "apps/gateway/gatewaytelegrams.h"
#include "apps/gateway/lineformat.h"
#include "shared/model/byteorder.h"
#include "shared/model/deviceid.h"

#include <QString>

using blocktransfer::BlockAssembly;
using blocktransfer::BlockVerdict;

TBlockTrans::TBlockTrans(ReplySender& sender, TTANManager& tans, GatewayClock& clock)
    : m_sender(sender), m_tans(tans), m_clock(clock) {}

void TBlockTrans::loadsettings(const properties& settings, RepZoneLookup repzone) {
    m_blocks.fill(Block{});
    m_lineBlockZone.fill(0);
    m_clock.loadsettings(settings, std::move(repzone));
}

// The result depends on the command alone. A telegram that is ignored, such as data without an
// open block, still returns true, since false would tell the caller to stop offering that command.
bool TBlockTrans::checkmessage(canmsg20& record, uint8_t portZone) {
    // Happens once per object, before the first record is looked at; loadsettings() does not arm
    // it again.
    if (m_firstMessage) {
        m_firstMessage = false;
        m_tans.sendtans();
    }
    switch (record.command) {
    case commandTransportNumberReport:
    case commandTransportNumberState:
    case commandTransportNumber:
        m_tans.raisetan(record);
        return true;
    case commandRequest:
        if (record.data[0] == requestClockAndNumbers) {
            m_clock.request(record.zone);
            m_tans.sendtans();
        }
        return true;
    case commandQuery164:
        answer164(record);
        return true;
    case blocktransfer::commandStart:
        blockStart(record, portZone);
        return true;
    case canCommandBlockData:
        blockData(record);
        return true;
    case blocktransfer::commandEnd:
        blockEnd(record);
        return true;
    default:
        return false;
    }
}

void TBlockTrans::answer164(const canmsg20& record) {
    if (record.sender == ccAddress && record.receiver == broadcastAddress &&
        record.data[0] == query164Asked && record.data[2] == 0)
        m_sender.send(answer164Telegram(record.zone, record.data[1]));
}

void TBlockTrans::blockStart(const canmsg20& record, uint8_t portZone) {
    // A start of another form is not the gateway's to take, and it leaves the zone's open block
    // and its number alone: the main program follows a block by the start that opened it.
    if (!BlockAssembly::opensBlock(record))
        return;
    Block& block = m_blocks[record.zone];
    // A new start replaces whatever the zone had collected, so an unfinished earlier block is
    // dropped without a reply of its own.
    block.assembly = BlockAssembly(record);
    block.open = true;
    m_lineBlockZone[portZone] = record.zone;
    m_sender.send(blockReplyTelegram(record.zone, record.sender, record.receiver,
                                     block.assembly.number(), BlockReplyCode::StartAccepted));
}

void TBlockTrans::blockData(canmsg20& record) {
    // Data to all devices carry no zone of their own: they belong to the block last started on
    // their line.
    const uint8_t zone = m_lineBlockZone[record.zone];
    Block& block = m_blocks[zone];
    if (!block.open || !block.assembly.isData(record))
        return;
    // Rewritten only once the block has accepted the record, so data that belong to no open block
    // keep the zone they arrived with.
    record.zone = zone;
    block.assembly.addData(record);
}

void TBlockTrans::blockEnd(const canmsg20& record) {
    if (record.receiver != pcAddress)
        return;
    Block& block = m_blocks[record.zone];
    const BlockVerdict verdict =
        block.open ? block.assembly.verdict(record) : BlockVerdict::NoBlock;
    // Closed whatever the verdict: a second end without a new start finds no block and is answered
    // as faulty.
    block.open = false;
    // Taken from the end telegram itself, so that a reply can name a number even when no block is
    // open. Bytes 0x01 0x2C give 300.
    const uint16_t number = readBigEndian16(record.data);
    if (verdict != BlockVerdict::Complete)
        qCWarning(lcGatewayBlocks).noquote()
            << QStringLiteral("block %1 of zone %2 from device %3 answered as faulty: %4")
                   .arg(number)
                   .arg(record.zone)
                   .arg(record.sender)
                   .arg(QLatin1StringView(verdictText(verdict)));
    m_sender.send(blockReplyTelegram(record.zone, record.sender, record.receiver, number,
                                     verdict == BlockVerdict::Complete ? BlockReplyCode::Complete
                                                                       : BlockReplyCode::Faulty));
}
