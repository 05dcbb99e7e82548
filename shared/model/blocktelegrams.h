#pragma once

#include "shared/model/canmsg20.h"

#include <cstdint>

// The telegrams of a block: a start, up to 26 data telegrams of at most 10 bytes and an end with
// the byte sum, each answered by the receiving side with a reply.
namespace blocktransfer {

inline constexpr uint8_t commandStart = 200;
inline constexpr uint8_t commandData = 202;
inline constexpr uint8_t commandEnd = 206;
inline constexpr uint8_t commandReply = 208;

// D2 of a start whose data telegrams go to all devices (receiver 255).
inline constexpr uint8_t startToAll = 16;

// D2 of a reply.
inline constexpr uint8_t replyAccepted = 17; // the start was accepted
inline constexpr uint8_t replyComplete = 33; // the block arrived complete and correct
inline constexpr uint8_t replyFaulty = 34;   // the block arrived, but not as announced

// Data telegrams carry this kind byte in both directions; received ones with another are not
// part of a block.
inline constexpr uint8_t dataKind = canKindBlockDataToAll;

// Data bytes of one data telegram, and data telegrams of one block at most.
inline constexpr int dataPerTelegram = 10;
inline constexpr int maxDataTelegrams = 26;

inline bool isBlockCommand(uint8_t command) {
    return command == commandStart || command == commandData || command == commandEnd ||
           command == commandReply;
}

} // namespace blocktransfer
