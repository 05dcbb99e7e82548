#pragma once

#include "apps/view3d/devicestate.h"
#include "apps/view3d/devicetable.h"
#include "apps/view3d/scenetextures.h"
#include "apps/view3d/viewcamera.h"
#include "apps/view3d/viewsettingsfile.h"
#include "apps/view3d/viewstate.h"
#include "shared/link/mainprogramwatch.h"
#include "shared/link/properties.h"
#include "shared/link/zvsettings.h"
#include "shared/services/ui/modalboxwatch.h"

#include <QOpenGLWidget>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class DeviceInfoRequests;
class GfxFront;
class GfxOptions;
class PlacementKeeper;
class RealGlSink;
class TZVFE;
class ViewDeviceState;
class ViewEditLink;

// The 3D view's main window "Main": the whole plant as one OpenGL scene (compatibility
// profile, GL 1.1 display lists), loaded from the setup file when the window first shows and
// coloured from the status files every 500 ms. It owns the camera, the device table, the pad
// and the options dialog; a click on a device selects it and asks the device state window to
// show it (in edit mode only with the right button), a double click focuses the camera there.
// It closes itself, about 1.5 s after the request, once the main program's "ZV20FrontEnd" is
// gone: at the fifth watchdog tick in a row (one a second) without it.
class TMain : public QOpenGLWidget {
    Q_OBJECT

  public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    // The device state window; without it clicks only select. When none is set before the
    // first show, the view opens its own on the plant link (deviceState()).
    void setDeviceStateWindow(DeviceStateWindow window) { m_stateWindow = std::move(window); }
    ViewDeviceState* deviceState() const { return m_deviceState.get(); }
    // How messages reach the user; non-modal boxes unless a caller chooses otherwise.
    void setNoticeShower(std::function<void(const QString&)> show) { m_notice = std::move(show); }

    void RenderScene() { update(); }
    void BuildDisplayLists();
    ViewState GetViewState() const { return m_view; }
    void SetViewState(ViewState view);
    void ShowOptions();
    void DoAction(int n);
    void LoadDefaultView();
    void SaveDefaultView();
    void SaveOptions(bool defaultView);
    // One poll as the poller runs it: refresh, auto-focus, air marks, state window.
    void PollerTimer();
    void AutoFocusDevice(uint16_t id, uint32_t priority);
    // The mouse-down handling at a point of the window, for the program and its tests.
    void pickAt(QPoint at, Qt::MouseButtons buttons, bool doubleClick);
    // Where a scene point is drawn in the last frame, in window coordinates.
    std::optional<QPoint> windowPointOf(const dVektorTAG& p) const;

    bool loaded() const { return m_loaded; }
    bool editmode() const;
    uint16_t selectedId() const { return m_selected; }
    const DeviceTable& devices() const { return m_table; }
    GfxFront& pad() const { return *m_pad; }
    GfxOptions& options() const { return *m_options; }

  Q_SIGNALS:
    void closed();

  protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void firstActivation();
    void loadScene();
    void watchdog();
    void closeTick();
    void softMoveTick();
    void afterCameraChange();
    void showState(bool newDevice);
    void notice(const QString& text);

    ViewState m_view;
    ViewCamera m_camera{m_view};
    QString m_localdir;
    ViewSettingsFile m_file;
    TSettings m_settings;
    properties m_props;
    std::unique_ptr<TZVFE> m_link;
    std::unique_ptr<DeviceInfoRequests> m_requests;
    // After the link: the window reads and sends through it.
    std::unique_ptr<ViewDeviceState> m_deviceState;
    std::unique_ptr<RealGlSink> m_gl;
    DeviceTable m_table;
    TextureSlots m_textures{};
    uint16_t m_counter = 0;
    uint16_t m_selected = 0;
    std::unique_ptr<ViewEditLink> m_editLink;
    std::unique_ptr<GfxFront> m_pad;
    std::unique_ptr<GfxOptions> m_options;
    DeviceStateWindow m_stateWindow;
    std::function<void(const QString&)> m_notice;
    PlacementKeeper* m_placement = nullptr;
    PlacementKeeper* m_padPlacement = nullptr;

    QTimer m_timer1;
    QTimer m_timer2;
    QTimer m_watchdog;
    QTimer m_poller;
    QTimer m_softMoveTimer;
    QTimer m_closeTimer;
    // Probed at every watchdog tick: the view closes once the main program is gone.
    MainProgramWatch m_mainProgram{[this] { return m_settings.frontendrunning(); }};
    // Closes a box of the program's own once the main program is gone.
    ModalBoxWatch m_modalBoxes{m_mainProgram};

    std::array<double, 16> m_projection{};
    std::array<int, 4> m_viewport{};
    bool m_firstActivation = true;
    bool m_loaded = false;
    bool m_glReady = false;
    bool m_released = false;
    bool m_closeAllowed = false;
    int m_closeTicks = 0;
};
