/*
 * Gathers what the state window shows from the device table, reading only initialised objects so
 * that placeholders count as absent.
 */
#include "apps/view3d/devicestate.h"

#include "shared/model/deviceid.h"

uint8_t zoneStateOf(const DeviceTable& table, uint16_t id) {
    const TZVGfx300Device* head = table.ready(makeDeviceId(deviceZone(id), zoneHeadAddress));
    return head ? head->getstatus().zonestate : 255;
}

DeviceStateShow deviceStateOf(const DeviceTable& table, uint16_t id, bool newDevice) {
    DeviceStateShow show;
    show.newDevice = newDevice;
    show.id = id;
    show.zoneState = zoneStateOf(table, id);
    // Without a ready device the records stay zero, but id and zone state are still filled in.
    if (const TZVGfx300Device* d = table.ready(id)) {
        show.device = d->readdev();
        show.status = d->getstatus();
        show.status2 = d->getstatus2();
    }
    return show;
}
