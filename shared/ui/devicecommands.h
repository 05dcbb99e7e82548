#pragma once

#include "shared/model/canmsg20.h"
#include "shared/model/deviceid.h"

#include <cstdint>
#include <vector>

class SendQueue;

// The telegrams the device state window, the zone service dialog and the station panel's
// transport rows send to the plant, from the PC (sender 252) with priority 5 and the extended
// flag.
namespace devicecommands {

// "X" of job slot s: command 70 to the device.
canmsg20 slotcancel(uint16_t device, uint8_t slot);

// The zone service commands. The purge is one telegram, or two when the zone state allows the
// follow-up; the automatic test only in those states.
bool servicestate(uint8_t zonestate);
std::vector<canmsg20> purge(uint16_t device, uint8_t zonestate);
std::vector<canmsg20> autotest(uint16_t device, uint8_t zonestate);
canmsg20 stopafterjob(uint16_t device);
canmsg20 startzone(uint16_t device);

// Writes the telegrams into the send file at once, in order, and stops at the first one that
// could not be written: that one and the rest are dropped, so a command the operator was told
// had failed never leaves later with someone else's flush. True when all were written.
bool sendnow(SendQueue& queue, std::vector<canmsg20> telegrams);

} // namespace devicecommands
