#include "apps/main/deferredcompletion.h"

void DeferredCompletions::set(uint8_t zone, bool request, const event20& event, ZvDateTime now) {
    Zone& z = m_zones[zone];
    m_requests += int(request) - int(z.requested);
    z.requested = request;
    if (request) {
        z.event = event;
        z.deadline = now + delay;
    }
}

std::vector<event20> DeferredCompletions::takeDue(ZvDateTime now) {
    std::vector<event20> due;
    // Most events of a busy plant come while no zone waits.
    if (m_requests == 0)
        return due;
    // Zone 0 is the PC's own, which has no transports to complete.
    for (int zone = 1; zone < 256; ++zone) {
        Zone& z = m_zones[zone];
        if (z.requested && z.deadline < now) {
            due.push_back(z.event);
            z.requested = false;
            --m_requests;
        }
    }
    return due;
}
