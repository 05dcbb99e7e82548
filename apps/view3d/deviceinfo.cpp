/*
 * Builds device information telegrams and hands them to the send queue, keeping count of what was
 * accepted and what was not. The line comes from a caller-supplied function of the device's zone.
 */
#include "apps/view3d/deviceinfo.h"

#include "apps/view3d/view3dlog.h"
#include "shared/link/sendqueue.h"
#include "shared/model/deviceid.h"

#include <cstring>

namespace {

constexpr uint8_t deviceInfoCommand = 70;
constexpr uint8_t deviceInfoPriority = 5;

} // namespace

canmsg20 deviceInfoRequest(uint16_t id, uint8_t line) {
    canmsg20 t;
    // Clears the whole telegram first; data[2] counts towards the length of 3 but is not set
    // below, so it goes out as 0.
    std::memset(&t, 0, sizeof t);
    t.zone = line;
    t.sender = pcAddress;
    t.receiver = deviceAddress(id);
    t.command = deviceInfoCommand;
    t.length = 3;
    t.kind = deviceInfoPriority;
    t.data[0] = 4;
    t.data[1] = 1;
    return t;
}

DeviceInfoRequests::DeviceInfoRequests(SendQueue* queue, LineOfZone line)
    : m_queue(queue), m_line(std::move(line)) {}

void DeviceInfoRequests::RequestDeviceInfo(uint16_t id) {
    canmsg20 t = deviceInfoRequest(id, m_line(deviceZone(id)));
    // A null queue counts as a refusal too.
    if (m_queue && m_queue->sendcan(t, true, SendFailure::Drop) == ZvResult::Done)
        ++m_sent;
    else
        ++m_refused;
}

void DeviceInfoRequests::reportRefusals() {
    if (m_refused > 0)
        qCWarning(view3dLog) << m_refused << "device information requests could not be queued";
    m_refused = 0;
}
