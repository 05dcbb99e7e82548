#pragma once

// Telegrams that tests and the second writing program send, and how a test reads a send file
// back: from one place for both programs.
#include "shared/model/canmsg20.h"
#include "tests/support/testfiles.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <vector>

namespace sent {

// Telegram i of one writer: every byte that the gateway puts on the line tells writer and number,
// so that a record put together from two would not pass for either.
inline canmsg20 telegram(uint8_t writer, int i) {
    canmsg20 m{};
    m.position = 0xDEADBEEF; // whatever the caller's buffer held before
    m.zone = writer;
    m.sender = static_cast<uint8_t>(i);
    m.receiver = static_cast<uint8_t>(i >> 8);
    m.command = static_cast<uint8_t>(2 + i % 100);
    m.length = 6;
    m.kind = canKindNormal;
    for (int b = 0; b < canMaxDataLength; ++b)
        m.data[b] = static_cast<uint8_t>(writer * 31 + i + b);
    m.time = 42000.5 + i;
    return m;
}

// How a writer of count telegrams flushes: the first half in blocks of four that go out with their
// last telegram, as the block transfer sends, the second half one by one.
constexpr int blockLength = 4;
constexpr bool inBlock(int i, int count) { return i < count / 2 / blockLength * blockLength; }
constexpr bool flushesWith(int i, int count) {
    return !inBlock(i, count) || i % blockLength == blockLength - 1;
}

inline bool sameApartFromPosition(const canmsg20& a, const canmsg20& b) {
    return std::memcmp(reinterpret_cast<const char*>(&a) + sizeof a.position,
                       reinterpret_cast<const char*>(&b) + sizeof b.position,
                       sizeof a - sizeof a.position) == 0;
}

// The whole records of a file, and in size the file's length in bytes.
inline std::vector<canmsg20> records(const QString& path, qint64* size = nullptr) {
    const QByteArray bytes = fileContent(path);
    if (size)
        *size = bytes.size();
    return recordsIn<canmsg20>(bytes);
}

} // namespace sent
