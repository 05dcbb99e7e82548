/*
 * Ties the device state window to the setup tables and the plant link, and hands it to the view as
 * two callbacks. The window is built in the constructor body, after the setup tables are loaded.
 */
#include "apps/view3d/ui/viewdevicestate.h"

#include "shared/link/zvfe.h"
#include "shared/services/language.h"
#include "shared/ui/gfxstatus.h"

ViewDeviceState::ViewDeviceState(TZVFE& link, bool slotCancel, QWidget* parent)
    : m_setup(link.getdbdir(), TLanguage::instance()) {
    m_setup.loadsetup();
    m_window =
        std::make_unique<TGfxStatus>(DeviceStateLinks{m_setup, link.transports(), link.sendqueue(),
                                                      link.statusfiles(), slotCancel},
                                     parent);
}

// Defined here, where TGfxStatus is complete, because the header only forward-declares it and
// unique_ptr needs the full type to delete it.
ViewDeviceState::~ViewDeviceState() = default;

// Both callbacks capture this, so they must not be called once this object is gone.
DeviceStateWindow ViewDeviceState::hooks() {
    return {[this](const DeviceStateShow& s) {
                m_window->showstatus(s.newDevice, s.zoneState, s.device, s.status, s.status2);
            },
            [this] { return m_window->isVisible(); }};
}
