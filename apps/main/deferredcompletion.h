#pragma once

#include "shared/model/event20.h"
#include "shared/model/zvdatetime.h"

#include <array>
#include <cstdint>
#include <vector>

// The completions that a zone state change asks for a moment later: a zone that leaves its quiet
// state may still report the transport that caused it (completion or new TAN), which cancels the
// request; otherwise the zone's open transports are completed with the saved event once its
// deadline has passed. One request per zone; a newer one replaces it.
class DeferredCompletions {
  public:
    // 0.864 s.
    static constexpr ZvDateTime delay = 0.00001;

    // The request of zone becomes `request`; with a request, event is saved for the zone with
    // the deadline now + delay.
    void set(uint8_t zone, bool request, const event20& event, ZvDateTime now);
    // Takes out the saved events of zones 1 to 255 whose deadline lies before now, in zone order.
    std::vector<event20> takeDue(ZvDateTime now);

    // Some zone has a request.
    bool waiting() const { return m_requests > 0; }
    bool requested(uint8_t zone) const { return m_zones[zone].requested; }
    ZvDateTime deadline(uint8_t zone) const { return m_zones[zone].deadline; }

  private:
    struct Zone {
        bool requested = false;
        event20 event{};
        ZvDateTime deadline = 0;
    };

    std::array<Zone, 256> m_zones{};
    int m_requests = 0;
};
