#pragma once

// What event_appender writes and a reader of its events must see: from one place for the
// appending program and the reading test.
#include "shared/model/event20.h"
#include "shared/model/zvdatetime.h"

#include <cstdint>

namespace appendedevents {

constexpr int recordCount = 300; // the first one written by the test
constexpr int firstOfApril = 150;

inline ZvDateTime timeOf(int i) {
    const ZvDateTime march31 = encodeDateTime({2015, 3, 31, 20, 0, 0, 0}).value();
    const ZvDateTime april1 = encodeDateTime({2015, 4, 1, 0, 0, 0, 0}).value();
    return i < firstOfApril ? march31 + i / 1440.0 : april1 + (i - firstOfApril) / 1440.0;
}

// Each record differs from its neighbours in every field.
inline event20 record(int i) {
    event20 e{};
    e.address = static_cast<uint16_t>(0x0100 + i);
    e.type = static_cast<uint8_t>(i % 30);
    e.value1 = static_cast<uint32_t>(1000 + i);
    e.value2 = static_cast<uint32_t>(i * 77);
    e.source = static_cast<uint32_t>(i * 32);
    e.time = timeOf(i);
    e.check = event20CheckByte(e);
    return e;
}

enum class Way {
    Whole,      // one write
    TwoParts,   // cut somewhere, with a pause between the parts
    ZerosFirst, // the file is lengthened by a record of zeros first, then it is filled in
};

inline Way wayOf(int i) { return static_cast<Way>(i % 3); }

inline int cutOf(int i) {
    const int cuts[] = {12, 4, 23, 16};
    return cuts[(i / 3) % 4];
}

} // namespace appendedevents
