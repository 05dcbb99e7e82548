#include "apps/gateway/blocktrans.h"

#include "apps/gateway/gatewaytelegrams.h"
#include "apps/gateway/lineformat.h"
#include "shared/model/byteorder.h"
#include "shared/model/deviceid.h"

#include <algorithm>

TBlockTrans::TBlockTrans(ReplySender& sender, TTANManager& tans, GatewayClock& clock)
    : m_sender(sender), m_tans(tans), m_clock(clock) {}

void TBlockTrans::loadsettings(const properties& settings, RepZoneLookup repzone) {
    m_blocks.fill(Block{});
    m_lineBlockZone.fill(0);
    m_clock.loadsettings(settings, std::move(repzone));
}

bool TBlockTrans::checkmessage(canmsg20& record, uint8_t portZone) {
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
    if (record.receiver != pcAddress)
        return;
    Block& block = m_blocks[record.zone];
    block.number = readBigEndian16(record.data);
    // Only blocks whose data go to all devices are the gateway's to take.
    if (record.data[2] != blocktransfer::startToAll)
        return;
    block.sender = record.sender;
    block.receiver = record.receiver;
    block.expected = readBigEndian16(record.data + 4);
    block.received = 0;
    block.sum = 0;
    block.open = true;
    m_lineBlockZone[portZone] = record.zone;
    m_sender.send(blockReplyTelegram(record.zone, record.sender, record.receiver, block.number,
                                     BlockReplyCode::StartAccepted));
}

void TBlockTrans::blockData(canmsg20& record) {
    const uint8_t zone =
        record.kind == canKindBlockDataToAll ? m_lineBlockZone[record.zone] : record.zone;
    Block& block = m_blocks[zone];
    if (!block.open || block.sender != record.sender)
        return;
    record.zone = zone;
    const int length = std::min(record.length, canMaxDataLength);
    for (int k = 0; k < length; ++k) {
        if (block.received == UINT16_MAX)
            break;
        ++block.received;
        // Bytes past the announced count are padding and belong to no block.
        if (block.received <= block.expected)
            block.sum = static_cast<uint16_t>(block.sum + record.data[k]);
    }
}

void TBlockTrans::blockEnd(const canmsg20& record) {
    if (record.receiver != pcAddress)
        return;
    Block& block = m_blocks[record.zone];
    const bool complete =
        block.open && block.sender == record.sender && block.receiver == record.receiver &&
        block.number == readBigEndian16(record.data) &&
        block.sum == readBigEndian16(record.data + 2) && block.received >= block.expected;
    block.open = false;
    m_sender.send(blockReplyTelegram(record.zone, record.sender, record.receiver,
                                     readBigEndian16(record.data),
                                     complete ? BlockReplyCode::Complete : BlockReplyCode::Faulty));
}
