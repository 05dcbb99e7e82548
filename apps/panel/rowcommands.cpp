#include "apps/panel/rowcommands.h"

#include "shared/link/sendqueue.h"

namespace {

constexpr uint8_t pcSide = 252;

canmsg20 telegram(uint8_t zone, uint8_t receiver, uint8_t command, uint8_t length, uint8_t kind) {
    canmsg20 t{};
    t.zone = zone;
    t.sender = pcSide;
    t.receiver = receiver;
    t.command = command;
    t.length = length;
    t.kind = kind;
    t.flags = canFlagExtended;
    return t;
}

void putBigEndian(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

} // namespace

canmsg20 repeattelegram(const transport& record) {
    canmsg20 t = telegram(static_cast<uint8_t>(record.sendstation >> 8), 0, 29, 6, canKindNormal);
    t.data[0] = 128;
    t.data[1] = 2;
    putBigEndian(&t.data[2], record.tan);
    return t;
}

std::optional<canmsg20> canceltelegram(const transport& record) {
    if (record.flags & transportFlagArrivalMail)
        return std::nullopt;
    canmsg20 t = telegram(static_cast<uint8_t>(record.sendstation >> 8),
                          static_cast<uint8_t>(record.sendstation & 0xFF), 70, 4, canKindNormal);
    t.data[0] = 11;
    t.data[1] = 0;
    t.data[2] = 1;
    t.data[3] = record.reportbytes[3];
    return t;
}

std::optional<canmsg20> confirmtelegram(transport& rowcopy) {
    if (rowcopy.flags & transportFlagConfirmed)
        return std::nullopt;
    rowcopy.flags |= transportFlagConfirmed;
    canmsg20 t = telegram(0, pcSide, 155, 10, canKindPcMessage);
    t.data[0] = 0;
    t.data[1] = 1;
    putBigEndian(&t.data[2], rowcopy.tan);
    putBigEndian(&t.data[6], rowcopy.ownoffset);
    return t;
}

ZvResult sendrowcommand(SendQueue& queue, canmsg20 telegram) {
    return queue.sendcan(telegram, true, SendFailure::Drop);
}
