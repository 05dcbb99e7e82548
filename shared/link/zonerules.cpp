/*
 * Finds the zones of the settings that share a port, then evens out their central control numbers
 * and looks for one number on two ports.
 */
#include "shared/link/zonerules.h"

namespace {

constexpr int firstZone = 1;
constexpr int lastZone = 254;

} // namespace

uint8_t getcomzone(const properties& settings, int zone) {
    if (zone < 0 || zone >= properties::tableSize)
        return 0;
    const ComPort port = settings.com[zone];
    if (port == noComPort)
        return 0;
    uint8_t highest = 0;
    for (int z = firstZone; z <= lastZone; ++z) {
        if (settings.com[z] == port)
            highest = uint8_t(z);
    }
    return highest;
}

bool checkzones(properties& settings) {
    for (int i = firstZone; i <= lastZone; ++i) {
        if (settings.com[i] == noComPort)
            continue;
        // Zones 2 and 5 on port 3 with cc[5] = 7 both get 7; with cc[5] = 0 both get 3.
        const uint8_t z = getcomzone(settings, i);
        // A line without a central control number stands for the central control on it.
        settings.cc[i] =
            settings.cc[z] != 0 ? settings.cc[z] : static_cast<uint8_t>(settings.com[z]);
    }
    for (int i = firstZone; i <= lastZone; ++i) {
        if (settings.com[i] == noComPort)
            continue;
        // The comparison is symmetric, so looking only at later zones covers each pair once.
        for (int j = i + 1; j <= lastZone; ++j) {
            if (settings.com[j] != noComPort && settings.cc[j] == settings.cc[i] &&
                settings.com[j] != settings.com[i])
                return false;
        }
    }
    return true;
}
