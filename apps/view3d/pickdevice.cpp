/*
 * Moves the selection marks over the initialised devices, either by a hit test or by id.
 */
#include "apps/view3d/pickdevice.h"

bool PickDevice(const DeviceTable& table, const dVektorTAG& point, uint16_t& selectedId) {
    bool hit = false;
    table.forEach([&](uint16_t id, TZVGfx300Device& d) {
        d.setselected(false);
        if (d.click(point)) {
            // Ids come in ascending order, so with hits on 300 and 517 the caller gets 517.
            selectedId = id;
            d.setselected(true);
            hit = true;
        }
    });
    return hit;
}

void selectOnly(const DeviceTable& table, uint16_t id) {
    table.forEach([&](uint16_t each, TZVGfx300Device& d) { d.setselected(each == id); });
}
