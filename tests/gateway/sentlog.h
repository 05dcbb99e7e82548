#pragma once

#include "apps/gateway/replysender.h"
#include "shared/model/canmsg20.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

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
