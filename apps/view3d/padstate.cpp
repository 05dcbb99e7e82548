/*
 * Turns pointer events on the pad into action numbers, using the zone table for the lookup and
 * remembering which pair the wheel runs.
 */
#include "apps/view3d/padstate.h"

void PadState::reset() {
    m_wheel = {2, 5};
    m_hover.reset();
    m_highlight = 0;
}

void PadState::pointAt(int zone) {
    m_highlight = zone;
    if (zone == 0) {
        m_hover.reset();
        return;
    }
    // A zone without a pair, such as 1 or 8, leaves the last remembered pair in force.
    if (const pad::HotZone* z = pad::zoneInfo(zone); z && z->hover)
        m_hover = z->hover;
}

PadState::Press PadState::press(int zone, bool rightButton) {
    const pad::HotZone* z = pad::zoneInfo(zone);
    if (!z) {
        m_current = 0;
        return {0, true};
    }
    m_current = rightButton ? z->rightAction : z->action;
    if (z->hover)
        m_wheel = *z->hover;
    return {m_current, z->repeats};
}

int PadState::wheel(bool up) {
    // The hovered pair is adopted for good, so it still serves after enter() has cleared m_hover.
    if (m_hover)
        m_wheel = *m_hover;
    return up ? m_wheel.first : m_wheel.second;
}

void PadState::wheelZooms() {
    m_current = 11;
    m_wheel = {11, 12};
}
