/*
 * Keeps the open bit of the slots, the count m_used and the scan limit m_end in step whenever a
 * slot is taken or freed.
 */
#include "apps/main/opentransports.h"

bool OpenTransports::add(const transport& t) {
    for (int slot = 0; slot < slotCount; ++slot) {
        if (inUse(slot))
            continue;
        m_slots[slot] = t;
        m_slots[slot].flags = transportFlagOpen;
        ++m_used;
        if (slot >= m_end)
            m_end = slot + 1;
        return true;
    }
    return false;
}

void OpenTransports::release(int slot) {
    if (!inUse(slot))
        return;
    m_slots[slot].flags = 0;
    --m_used;
    // With slots 0, 1 and 4 in use, freeing 4 moves the limit from 5 to 2.
    while (m_end > 0 && !inUse(m_end - 1))
        --m_end;
}

bool OpenTransports::holdsTan(uint32_t tan) const {
    for (int slot = 0; slot < m_end; ++slot)
        if (inUse(slot) && m_slots[slot].tan == tan)
            return true;
    return false;
}
