#pragma once

#include <cstdint>

// What one status poll found: every change flag ORed, and the device with the highest
// attention priority (flags >> 8; equal priorities keep the lowest id).
struct PollOutcome {
    uint32_t allFlags = 0;
    uint32_t priority = 0;
    uint16_t focusId = 0;

    // Ids must come in ascending order.
    void add(uint16_t id, uint32_t flags);
};

// Whether a priority reaches the auto-focus level (0 to 4; clamped): the priority shifted
// right by 8 - level is not zero.
bool focusWanted(uint32_t priority, int32_t autozoom);
