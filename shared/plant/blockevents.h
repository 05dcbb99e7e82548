#pragma once

#include "shared/model/zvdatetime.h"

#include <cstdint>
#include <optional>

// What the block watch writes for a block received complete: one event whose type names the
// block's kind, whose value 1 is the log offset of the block's start telegram and whose value 2
// is the date and hour of that telegram, so that the block can be read back out of the log.
namespace blockevents {

inline constexpr uint8_t otherBlock = 15;
inline constexpr uint8_t transportBlock1 = 16;
inline constexpr uint8_t transportBlock2 = 17;
inline constexpr uint8_t setupBlock = 19;
inline constexpr uint8_t userBlock = 20;
inline constexpr uint8_t transportBlock3 = 22;

// The event type of a completed block of this kind code (otherBlock for a kind without one).
uint8_t eventType(uint8_t kind);
// The kind code an event type stands for; nothing for otherBlock, which does not tell the kind,
// and for every type that is not a block event.
std::optional<uint8_t> kindOfEvent(uint8_t type);

// (year - 2000) << 24 | month << 16 | day << 8 | hour of a time: value 2 of a block event.
uint32_t startHour(ZvDateTime time);
// The time a block event's value 2 stands for: its date and hour, 0 minutes and 1 second, as the
// reader of the block gives it to the search (any time of the start telegram's hour will do).
// Nothing when the value names no valid hour.
std::optional<ZvDateTime> startTime(uint32_t value2);

} // namespace blockevents
