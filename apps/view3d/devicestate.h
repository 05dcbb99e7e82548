#pragma once

#include "apps/view3d/devicetable.h"
#include "shared/model/zvdevice.h"
#include "shared/model/zvstatus.h"

#include <cstdint>
#include <functional>

// What the device state window is filled with: the device's records, its zone's state and
// whether it is newly chosen (then the window shows itself).
struct DeviceStateShow {
    bool newDevice = false;
    uint16_t id = 0;
    uint8_t zoneState = 255;
    zvdevice device{};
    zvstatus status{};
    zvstatus2 status2{};
};

// The window side: showDeviceState fills (and on a new device shows) the window,
// deviceStateVisible tells whether the poller should refresh it.
struct DeviceStateWindow {
    std::function<void(const DeviceStateShow&)> showDeviceState;
    std::function<bool()> deviceStateVisible;
};

// Byte 7 of the zone head's status record, 255 when the zone has no (initialised) zone head.
uint8_t zoneStateOf(const DeviceTable& table, uint16_t id);
// The show request for id; nothing useful when id has no object (all records zero).
DeviceStateShow deviceStateOf(const DeviceTable& table, uint16_t id, bool newDevice);
