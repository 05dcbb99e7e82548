#pragma once

#include <cstdint>

// One block of the block transfer, reassembled from or to be cut into telegrams. It lives only
// in memory and is passed by value.
struct blockrecord {
    uint8_t kind;    // block kind code
    uint8_t length;  // data bytes in use
    uint8_t zone;    // zone of the device
    uint8_t address; // destination device when the PC sends the block
    uint8_t data[256];
    bool valid; // reassembled complete with a matching checksum
};

// Block kind codes: the transport blocks are the characters "1" to "3".
inline constexpr uint8_t blockKindTransport1 = 49;
inline constexpr uint8_t blockKindTransport2 = 50;
inline constexpr uint8_t blockKindTransport3 = 51;
inline constexpr uint8_t blockKindSetup = 96;
inline constexpr uint8_t blockKindUsers = 97;
inline constexpr uint8_t blockKindUserNames = 128;
