#pragma once

#include <cstdint>

// The transport kind codes of a central control's transport report, as the history stores them
// in `transport::kind`. Each has its own wording and icon; any other code reads "Other".
namespace transportkind {

inline constexpr uint8_t normal = 0;
inline constexpr uint8_t normalAlso = 1; // shown as a normal transport
inline constexpr uint8_t emptyCarrier = 16;
inline constexpr uint8_t priority = 17;
inline constexpr uint8_t parkedCarrier = 18;
inline constexpr uint8_t returnToSender = 19;
inline constexpr uint8_t redirected = 20;
inline constexpr uint8_t multiCarry = 129;
inline constexpr uint8_t bufferIn = 130;
inline constexpr uint8_t bufferOut = 131;
inline constexpr uint8_t transfer = 132;
inline constexpr uint8_t testRun = 134;

// Report versions 2 and 3 give priority and parked carriers these codes; the history stores the
// codes above.
inline constexpr uint8_t oldPriority = 32;
inline constexpr uint8_t oldParkedCarrier = 64;

} // namespace transportkind
