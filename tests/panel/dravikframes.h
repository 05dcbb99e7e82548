#pragma once

#include "apps/panel/dravikreply.h"

#include <QByteArray>

#include <cstdint>
#include <initializer_list>

// Replies of a bottle reader, as the fake readers of the tests send them.
namespace dravikframes {

// The bytes with their closing XOR of bytes 1 to the end appended.
inline QByteArray frame(const QByteArray& body) {
    uint8_t check = 0;
    for (qsizetype i = 1; i < body.size(); ++i)
        check ^= static_cast<uint8_t>(body[i]);
    return body + QByteArray(1, static_cast<char>(check));
}

inline QByteArray frame(std::initializer_list<uint8_t> body) {
    QByteArray bytes;
    for (const uint8_t b : body)
        bytes.append(static_cast<char>(b));
    return frame(bytes);
}

inline QByteArray noRead() { return frame({0x00, 0x01, 0x03}); }

// A 12-byte label reply; state 1 or 32 says a bottle was read.
inline QByteArray label(uint16_t bottle, uint8_t state, uint8_t command = dravik::bottleCommand) {
    return frame({0x00, 0x0B, command, static_cast<uint8_t>(bottle & 0xFF),
                  static_cast<uint8_t>(bottle >> 8), 0x00, 0x00, 0x00, 0x00, 0x00, state});
}

inline QByteArray request() {
    return {reinterpret_cast<const char*>(dravik::pollRequest.data()),
            static_cast<qsizetype>(dravik::pollRequest.size())};
}

} // namespace dravikframes
