#pragma once

#include "shared/link/properties.h"

#include <cstdint>

// The rules of the zone table: which zones share a serial line, and that one central control
// hangs on one line only. Used by the settings and by the download of a central control's
// setup.

// The highest zone 1 to 254 on the serial port of `zone` (the zone itself counts); 0 when the
// zone has no port or is no zone.
uint8_t getcomzone(const properties& settings, int zone);

// Gives every zone 1 to 254 with a port the central control of the highest zone on that port,
// or the port number when that zone has none. Then false when two zones with the same central
// control are on different ports; the changed central controls stay in either case.
bool checkzones(properties& settings);
