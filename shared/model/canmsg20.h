#pragma once

#include "shared/model/hostendian.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#pragma pack(push, 1)

// One telegram as the message log and the send files hold it; the same bytes are the record in
// memory, so a record is written and read with a single 32-byte transfer.
struct canmsg20 {
    // Bits 0-27: the record's own byte offset in its file. Bits 28-31: in the log, the serial line
    // (0-15) that received the telegram; 0 for PC messages and in send files.
    uint32_t position;
    uint8_t zone;
    uint8_t sender;
    uint8_t receiver;
    uint8_t command;
    uint8_t length; // data bytes in use, 0-10
    uint8_t kind;
    // The line's three trailer bytes, last one first.
    uint8_t trailer[3];
    uint8_t flags;
    uint8_t data[10];
    double time;
};

#pragma pack(pop)

static_assert(sizeof(canmsg20) == 32);
static_assert(offsetof(canmsg20, position) == 0);
static_assert(offsetof(canmsg20, zone) == 4);
static_assert(offsetof(canmsg20, sender) == 5);
static_assert(offsetof(canmsg20, receiver) == 6);
static_assert(offsetof(canmsg20, command) == 7);
static_assert(offsetof(canmsg20, length) == 8);
static_assert(offsetof(canmsg20, kind) == 9);
static_assert(offsetof(canmsg20, trailer) == 10);
static_assert(offsetof(canmsg20, flags) == 13);
static_assert(offsetof(canmsg20, data) == 14);
static_assert(offsetof(canmsg20, time) == 24);

inline constexpr uint32_t canPositionOffsetMask = 0x0FFFFFFF;
inline constexpr int canPositionLineShift = 28;
inline constexpr uint8_t canMaxDataLength = 10;

inline constexpr uint8_t canKindNormal = 5;
// Extended block-data lines: kind 8 carries the last data byte where the command would stand,
// kind 9 carries neither receiver nor command (data to all devices).
inline constexpr uint8_t canKindBlockDataWithReceiver = 8;
inline constexpr uint8_t canKindBlockDataToAll = 9;
// With the extended flag and zone 0 this kind marks a message that a program injected.
inline constexpr uint8_t canKindPcMessage = 10;

inline constexpr uint8_t canFlagExtended = 0x01;
// Marks of a damaged line; they come together with canFlagNotEvaluated.
inline constexpr uint8_t canFlagPortError = 0x08;
inline constexpr uint8_t canFlagLengthMismatch = 0x10;
inline constexpr uint8_t canFlagBadLengthByte = 0x20;
inline constexpr uint8_t canFlagNotEvaluated = 0x80;

// Readers compare only the offset part, since the log's writer keeps the line number beside it.
constexpr uint32_t canOffset(const canmsg20& m) { return m.position & canPositionOffsetMask; }

constexpr uint8_t canLine(const canmsg20& m) {
    return static_cast<uint8_t>(m.position >> canPositionLineShift);
}

constexpr uint32_t makeCanPosition(uint32_t offset, uint8_t line) {
    return (offset & canPositionOffsetMask) | static_cast<uint32_t>(line) << canPositionLineShift;
}

// A telegram as a program fills it: the data bytes in front (beyond ten they are cut off), no
// position and no time, which the writer of the file sets.
inline canmsg20 maketelegram(uint8_t zone, uint8_t sender, uint8_t receiver, uint8_t command,
                             const std::vector<uint8_t>& data, uint8_t kind = canKindNormal,
                             uint8_t flags = 0) {
    canmsg20 m{};
    m.zone = zone;
    m.sender = sender;
    m.receiver = receiver;
    m.command = command;
    m.kind = kind;
    m.flags = flags;
    m.length = static_cast<uint8_t>(std::min<std::size_t>(data.size(), canMaxDataLength));
    std::copy_n(data.begin(), m.length, m.data);
    return m;
}
