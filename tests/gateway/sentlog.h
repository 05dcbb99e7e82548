#pragma once

#include "apps/gateway/replysender.h"
#include "shared/model/canmsg20.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

// The lines of the test plant: zones 2 and 3 share one line that stands for zone 3; zone 5 has
// a line of its own.
inline uint8_t repzone(uint8_t z) {
    switch (z) {
    case 2:
    case 3:
        return 3;
    case 5:
        return 5;
    default:
        return 0;
    }
}

// The telegrams the gateway's own answers sent, collected in place of the send files.
struct SentLog {
    std::vector<canmsg20> sent;
    ReplySender sender{[this](canmsg20 m) {
        sent.push_back(m);
        return ZvResult::Done;
    }};
};

// The 32 bytes of a record, to compare a telegram byte for byte.
inline std::array<uint8_t, sizeof(canmsg20)> bytesOf(const canmsg20& m) {
    std::array<uint8_t, sizeof(canmsg20)> bytes{};
    std::memcpy(bytes.data(), &m, sizeof m);
    return bytes;
}

// A telegram as the gateway must send it, written out byte by byte: position 0, bytes 4-13, the
// data, the rest (time included) 0.
inline std::array<uint8_t, sizeof(canmsg20)> expectedBytes(std::array<uint8_t, 10> head,
                                                           std::vector<uint8_t> data) {
    std::array<uint8_t, sizeof(canmsg20)> bytes{};
    std::memcpy(bytes.data() + 4, head.data(), head.size());
    std::memcpy(bytes.data() + 14, data.data(), data.size());
    return bytes;
}
