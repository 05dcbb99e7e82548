#pragma once

#include "apps/view3d/devicetable.h"

// Hit test of every initialised device at a scene point: each is unmarked, then marked when its
// pick box holds the point; the selected id becomes the highest id hit. A miss leaves every
// device unmarked and the selected id as it was.
bool PickDevice(const DeviceTable& table, const dVektorTAG& point, uint16_t& selectedId);

// Marks exactly the device of id as selected (none when id has no object).
void selectOnly(const DeviceTable& table, uint16_t id);
