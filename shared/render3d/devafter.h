#pragma once

#include "shared/model/zvstatus.h"

#include <array>
#include <cstdint>

inline constexpr uint16_t noSuccessor = 0xFFFF;
using SuccessorTable = std::array<uint16_t, 16>;

// The device that follows one of type typ on the current air path, from its drive entries and
// the ids hanging on its outputs. A diverter follows its position; a position of 16 or more
// (no such output) has no successor.
uint16_t devAfter(uint8_t typ, uint32_t version, const zvstatus& status,
                  const SuccessorTable& successors);
