#pragma once

#include "apps/view3d/devicestate.h"
#include "shared/link/zvsetup.h"

#include <memory>

class QWidget;
class TGfxStatus;
class TZVFE;

// The 3D view's device state window with what it reads and sends through: the setup tables,
// loaded here once, and the plant link's transport history, send queue and status files. The
// window is its own top-level window, hidden until the first device is handed over.
class ViewDeviceState {
  public:
    ViewDeviceState(TZVFE& link, bool slotCancel, QWidget* parent);
    ~ViewDeviceState();
    ViewDeviceState(const ViewDeviceState&) = delete;
    ViewDeviceState& operator=(const ViewDeviceState&) = delete;

    // The hooks the view calls: fill (and on a new device show) the window, and whether the
    // poller should refresh it.
    DeviceStateWindow hooks();
    TGfxStatus& window() const { return *m_window; }

  private:
    TSetup m_setup;
    std::unique_ptr<TGfxStatus> m_window;
};
