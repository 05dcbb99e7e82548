/*
 * Translates a block's kind and start hour into the type and value 2 of its event, and back. Both
 * kind lookups scan the same table in opposite directions, and startTime unpacks the bytes that
 * startHour packs, so a change to the layout must be made on both sides.
 */
#include "shared/plant/blockevents.h"

#include "shared/model/blockrecord.h"

#include <array>
#include <utility>

namespace {

// Kind code and event type of every block kind that has an event type of its own.
constexpr std::array<std::pair<uint8_t, uint8_t>, 5> kindEvents{{
    {blockKindTransport1, blockevents::transportBlock1},
    {blockKindTransport2, blockevents::transportBlock2},
    {blockKindTransport3, blockevents::transportBlock3},
    {blockKindSetup, blockevents::setupBlock},
    {blockKindUsers, blockevents::userBlock},
}};

} // namespace

namespace blockevents {

uint8_t eventType(uint8_t kind) {
    for (const auto& [k, type] : kindEvents)
        if (k == kind)
            return type;
    return otherBlock;
}

std::optional<uint8_t> kindOfEvent(uint8_t type) {
    for (const auto& [kind, t] : kindEvents)
        if (t == type)
            return kind;
    return std::nullopt;
}

uint32_t startHour(ZvDateTime time) {
    const DateTimeFields f = decodeDateTime(time);
    // 14 h on 5 March 2024 packs to 0x1803050E. The year has one byte, which covers 2000 to 2255.
    return static_cast<uint32_t>(f.year - 2000) << 24 | static_cast<uint32_t>(f.month) << 16 |
           static_cast<uint32_t>(f.day) << 8 | static_cast<uint32_t>(f.hour);
}

std::optional<ZvDateTime> startTime(uint32_t value2) {
    DateTimeFields f;
    f.year = 2000 + static_cast<int>(value2 >> 24);
    f.month = static_cast<int>(value2 >> 16 & 0xFF);
    f.day = static_cast<int>(value2 >> 8 & 0xFF);
    f.hour = static_cast<int>(value2 & 0xFF);
    f.second = 1;
    return encodeDateTime(f);
}

} // namespace blockevents
