#pragma once

// What log_appender appends to the message log and the history, and so what a reader of them
// must see: from one place for the appending program and the reading test.
#include "shared/model/canmsg20.h"
#include "shared/model/transport.h"
#include "shared/model/zvdatetime.h"

#include <cstdint>

namespace appended {

constexpr int recordCount = 300; // per store, the first one written by the test
// Many hour changes, since a reader waiting at the end of an hour meets the change only briefly.
constexpr int logRecordsPerHour = 15;

inline ZvDateTime firstHour() { return encodeDateTime({2015, 3, 3, 14, 0, 0, 0}).value(); }

inline ZvDateTime hourOfLogRecord(int i) { return firstHour() + (i / logRecordsPerHour) / 24.0; }

// Each record differs from its neighbours in every part, so that one put together from the
// halves of two would not pass for either.
inline canmsg20 logRecord(int i) {
    const int inHour = i % logRecordsPerHour;
    canmsg20 m{};
    m.position = makeCanPosition(static_cast<uint32_t>(inHour * sizeof(canmsg20)), i % 16);
    m.zone = static_cast<uint8_t>(1 + i % 7);
    m.sender = static_cast<uint8_t>(i);
    m.receiver = static_cast<uint8_t>(i >> 8);
    m.command = static_cast<uint8_t>(2 + i % 100);
    m.length = canMaxDataLength;
    m.kind = canKindNormal;
    for (int b = 0; b < canMaxDataLength; ++b)
        m.data[b] = static_cast<uint8_t>(i + b);
    m.time = hourOfLogRecord(i) + (1 + inHour) / 86'400.0;
    return m;
}

inline transport historyRecord(int i) {
    transport t{};
    t.ownoffset = static_cast<uint32_t>(i * sizeof(transport));
    t.starttime = firstHour() + i / 86'400.0;
    t.tan = static_cast<uint32_t>(1000 + i);
    t.sendstation = static_cast<uint16_t>(0x0100 + i % 200);
    t.error = transportNoError;
    t.prevlink = t.ownoffset;
    for (int b = 0; b < 6; ++b)
        t.reportbytes[b] = static_cast<uint8_t>(i * 3 + b);
    t.flags = static_cast<uint16_t>(i);
    return t;
}

// Every third record is written in two parts with a pause between them; where it is cut varies,
// from just the position word to all but the last byte.
inline bool torn(int i) { return i % 3 == 1; }
inline int cutAt(int i, int recordSize) {
    const int cuts[] = {recordSize / 2, 4, recordSize - 1, recordSize - 8};
    return cuts[(i / 3) % 4];
}

} // namespace appended
