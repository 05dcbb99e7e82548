#pragma once

#include "shared/model/canmsg20.h"

#include <cstdint>
#include <functional>

class SendQueue;

// The device information request (command 70) the view sends for every device while it loads
// the setup. line is the serial line of the device's zone.
canmsg20 deviceInfoRequest(uint16_t id, uint8_t line);

// Queues the requests with the option that drops a telegram the send file could not take (a
// request that reaches the plant much later is worthless) and counts the refusals, which the
// view reports once when loading is done.
class DeviceInfoRequests {
  public:
    using LineOfZone = std::function<uint8_t(int zone)>;

    DeviceInfoRequests(SendQueue* queue, LineOfZone line);

    void RequestDeviceInfo(uint16_t id);
    int sent() const { return m_sent; }
    int refused() const { return m_refused; }
    // Logs the refusals so far, once, and starts counting anew.
    void reportRefusals();

  private:
    SendQueue* m_queue;
    LineOfZone m_line;
    int m_sent = 0;
    int m_refused = 0;
};
