/*
 * Builds the command telegrams for a device and writes them to the send queue. Each builder takes
 * the zone from the device word and addresses either the device itself or receiver 0; sendnow then
 * passes the list on in order.
 */
#include "shared/ui/devicecommands.h"

#include "shared/link/sendqueue.h"

namespace devicecommands {

namespace {

constexpr uint8_t commandPriority = 5;

canmsg20 telegram(uint16_t device, uint8_t receiver, uint8_t command,
                  const std::vector<uint8_t>& data) {
    return maketelegram(deviceZone(device), pcAddress, receiver, command, data, commandPriority,
                        canFlagExtended);
}

} // namespace

canmsg20 slotcancel(uint16_t device, uint8_t slot) {
    return telegram(device, deviceAddress(device), 70, {11, 0, 1, slot});
}

bool servicestate(uint8_t zonestate) { return zonestate == 0 || zonestate == 4; }

// For device address 0x12 the first telegram carries 10, 0x85, 0x12, 0xFF; the follow-up starts
// with 31, 0x12 and its length of 2 covers just those two.
std::vector<canmsg20> purge(uint16_t device, uint8_t zonestate) {
    const uint8_t address = deviceAddress(device);
    std::vector<canmsg20> out{telegram(device, 0, 93, {10, 0x85, address, 0xFF})};
    if (servicestate(zonestate)) {
        // The follow-up reuses the first telegram: its third and fourth data bytes stay.
        canmsg20 second = out.front();
        second.length = 2;
        second.data[0] = 31;
        second.data[1] = address;
        out.push_back(second);
    }
    return out;
}

std::vector<canmsg20> autotest(uint16_t device, uint8_t zonestate) {
    // The empty list means nothing to send. Callers must test for it, because sendnow returns true
    // for an empty list.
    if (!servicestate(zonestate))
        return {};
    return {telegram(device, deviceAddress(device), 13, {1})};
}

canmsg20 stopafterjob(uint16_t device) {
    return telegram(device, 0, 90, {deviceZone(device), 0, 0, 1});
}

canmsg20 startzone(uint16_t device) {
    return telegram(device, 0, 90, {deviceZone(device), 0, 1, 0});
}

bool sendnow(SendQueue& queue, std::vector<canmsg20> telegrams) {
    for (canmsg20& t : telegrams)
        if (queue.sendcan(t, true, SendFailure::Drop) != ZvResult::Done)
            return false;
    return true;
}

} // namespace devicecommands
