#include "shared/plant/transportblock.h"

#include "shared/model/byteorder.h"
#include "shared/model/deviceid.h"
#include "shared/model/transportkind.h"
#include "shared/model/zvdatetime.h"
#include "shared/services/zv20fkts.h"

#include <array>

namespace {

// Kinds 32 and 64 that report versions 2 and 3 stand for the codes 17 and 18.
constexpr uint8_t oldKindCode(uint8_t kind) {
    if (kind == transportkind::oldPriority)
        return transportkind::priority;
    if (kind == transportkind::oldParkedCarrier)
        return transportkind::parkedCarrier;
    return kind;
}

// The block's data with every byte past its length 0, whatever the caller's buffer held there.
std::array<uint8_t, sizeof blockrecord::data> usedBytes(const blockrecord& block) {
    std::array<uint8_t, sizeof blockrecord::data> d{};
    for (int i = 0; i < block.length; ++i)
        d[static_cast<size_t>(i)] = block.data[i];
    return d;
}

// Date and time of the report: six BCD bytes, year (from 2000), month, day, hour, minute, second.
ZvDateTime reportTime(const uint8_t* p) {
    bool error = false;
    DateTimeFields f;
    f.year = 2000 + TZV20Fkts::bcdtoint(p[0], error);
    f.month = TZV20Fkts::bcdtoint(p[1], error);
    f.day = TZV20Fkts::bcdtoint(p[2], error);
    f.hour = TZV20Fkts::bcdtoint(p[3], error);
    f.minute = TZV20Fkts::bcdtoint(p[4], error);
    f.second = TZV20Fkts::bcdtoint(p[5], error);
    if (error)
        return 0;
    return encodeDateTime(f).value_or(0);
}

} // namespace

transport decodeblock(const blockrecord& block) {
    transport t{};
    if (block.kind != blockKindTransport1 && block.kind != blockKindTransport2 &&
        block.kind != blockKindTransport3)
        return t;
    const std::array<uint8_t, sizeof blockrecord::data> bytes = usedBytes(block);
    const uint8_t* d = bytes.data();
    // Reports from version 1 on carry the version in d50 and the kind from d51 on.
    const bool versioned = block.length >= 51;
    const uint8_t version = versioned ? d[50] : 0;
    const uint8_t zone = block.length >= 50 && d[49] != block.zone ? d[49] : block.zone;

    t.starttime = reportTime(d + 34);
    t.dest[0] = readBigEndian24(d + 18);
    t.dest[1] = readBigEndian24(d + 21);
    t.dest[2] = readBigEndian24(d + 24);
    t.dest[3] = readBigEndian24(d + 27);
    if (versioned && version >= 2)
        t.kind = version <= 3 ? oldKindCode(d[51]) : d[51];
    t.reportversion = version;
    t.sendstation = makeDeviceId(zone, d[7]);
    t.reportdev = makeDeviceId(d[0], d[4]);
    t.deststation = makeDeviceId(zone, d[8]);
    t.reportword = readBigEndian16(d + 5);
    t.tan = readBigEndian32(d);
    t.code = readBigEndian32(d + 10);
    if (versioned && version >= 5)
        t.value = static_cast<int32_t>(readBigEndian32(d + 55));
    t.code2 = readBigEndian16(d + 14);
    t.value2 = static_cast<int16_t>(readBigEndian16(d + 16));
    t.value3 = static_cast<int16_t>(readBigEndian16(d + 47));
    const std::array<uint8_t, 6> tail{d[32], d[33], d[30], d[9], d[31], d[46]};
    for (size_t i = 0; i < tail.size(); ++i)
        t.reportbytes[i] = tail[i];
    return t;
}
