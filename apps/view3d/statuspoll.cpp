/*
 * Runs refresh on each device the table visits and gathers the results, with the device ids, in
 * one outcome.
 */
#include "apps/view3d/statuspoll.h"

PollOutcome pollStatus(const DeviceTable& table) {
    PollOutcome outcome;
    table.forEach([&](uint16_t id, TZVGfx300Device& d) { outcome.add(id, d.refresh()); });
    return outcome;
}
