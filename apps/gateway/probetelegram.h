#pragma once

#include "shared/model/canmsg20.h"

#include <cstdint>

// The telegram the watchdog sends to a silent line: command 61 from the PC side to the zone's
// central control, one data byte 58. A plant that hears it answers, and any answer counts as
// life on the line.
inline constexpr uint8_t probeCommand = 61;
inline constexpr uint8_t probeData = 58;

canmsg20 probetelegram(uint8_t zone);
