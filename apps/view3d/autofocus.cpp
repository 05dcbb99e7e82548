/*
 * Condenses the change flags of a poll into one focus candidate and decides whether its priority
 * suffices.
 */
#include "apps/view3d/autofocus.h"

#include "apps/view3d/viewstate.h"

#include <algorithm>

void PollOutcome::add(uint16_t id, uint32_t flags) {
    allFlags |= flags;
    const uint32_t p = flags >> 8;
    if (p > priority) {
        priority = p;
        focusId = id;
    }
}

bool focusWanted(uint32_t priority, int32_t autozoom) {
    const int32_t level = std::clamp(autozoom, viewlimits::minAutozoom, viewlimits::maxAutozoom);
    // Level 0 needs a priority of at least 256, level 4 only 16.
    return (priority >> (8 - level)) != 0;
}
