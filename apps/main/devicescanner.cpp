/*
 * Feeds the message log to the device status and the station displays. After findstart or
 * startafter has placed the reader, each scanone call takes one record and offers it to both
 * handlers.
 */
#include "apps/main/devicescanner.h"

#include "shared/link/validtime.h"
#include "shared/link/zvfe.h"

// m_status and m_display are built from m_settings, so it must stay declared before them.
DeviceScanner::DeviceScanner(TZVFE& link, properties settings, ZoneMarkers& markers,
                             StatusHooks hooks, std::function<void()> beep)
    : m_settings(std::move(settings)),
      m_status(link.getdbdir(), link.sendqueue(), m_settings, markers, std::move(hooks)),
      m_display(link.displays(), m_settings, std::move(beep)) {
    m_can.init(link.getdbdir(), earliestValidTime);
}

bool DeviceScanner::findstart() {
    m_follower.forget();
    canmsg20 record;
    return m_can.readcan(record, CanReadMode::Last) == ZvResult::Done;
}

bool DeviceScanner::startafter(uint32_t offset, ZvDateTime time) {
    m_follower.forget();
    canmsg20 record;
    return m_can.readcan(record, CanReadMode::AtOffset, offset, time) == ZvResult::Done;
}

ZvResult DeviceScanner::scanone() {
    canmsg20 t;
    const ZvResult result = m_follower.next(t);
    if (result != ZvResult::Done)
        return result;
    if (t.flags & canFlagNotEvaluated)
        return ZvResult::Done;
    Listed& listed = m_listed[t.command];
    if (listed.status)
        listed.status = m_status.UpdateDeviceStatus(t);
    // A false sticks for the life of the object: command 70, which the mirror does not know, is
    // offered to it once.
    if (listed.display)
        listed.display = m_display.HandleDisplayMessage(t);
    return ZvResult::Done;
}

void DeviceScanner::shutdown() { m_can.shutdown(); }
