/*
 * Recomputes the luft mark zone by zone. The old marks are cleared, then the zone head's own value
 * is either given to one flagged device or carried along the getdevafter links.
 */
#include "apps/view3d/airflow.h"

#include "shared/model/deviceid.h"

namespace {

void markFirstWithFlag(const DeviceTable& table, uint8_t zone, uint8_t air) {
    for (int address = 1; address <= 248; ++address) {
        TZVGfx300Device* d = table.ready(makeDeviceId(zone, static_cast<uint8_t>(address)));
        if (!d)
            continue;
        const zvstatus2 s2 = d->getstatus2();
        // The caller passes only 1 or 2, so anything but 1 means cmd20mark here.
        if ((air == 1 ? s2.cmd5mark : s2.cmd20mark) != 0) {
            d->setluft(air);
            return;
        }
    }
}

} // namespace

void UpdateAirFlow(const DeviceTable& table) {
    for (int z = 1; z <= 254; ++z) {
        const auto zone = static_cast<uint8_t>(z);
        TZVGfx300Device* head = table.ready(makeDeviceId(zone, zoneHeadAddress));
        if (!head)
            continue;
        for (int address = 0; address <= 247; ++address)
            if (TZVGfx300Device* d = table.ready(makeDeviceId(zone, static_cast<uint8_t>(address))))
                d->setluft(0);
        // The head sits at address 254, outside the cleared range, so its value is still intact
        // here.
        const uint8_t air = head->getluft();
        if (head->getfahrroutine() == 1) {
            if (air == 1 || air == 2)
                markFirstWithFlag(table, zone, air);
            continue;
        }
        TZVGfx300Device* current = head;
        for (int step = 0; step < airWalkLimit; ++step) {
            TZVGfx300Device* next = table.ready(current->getdevafter());
            // A successor that is absent or still a placeholder ends the path.
            if (!next)
                break;
            next->setluft(air);
            current = next;
        }
    }
}
