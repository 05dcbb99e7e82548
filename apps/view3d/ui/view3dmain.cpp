/*
 * Runs the 3D view window: it loads the settings and the devices, draws the scene from display
 * lists and turns input into camera moves and selections. Options, pad actions and file loads
 * change the view state or the camera, and a repaint follows. Timers drive the status poll, soft
 * camera moves, the edit link and the shutdown. Code that touches OpenGL outside Qt's own paint
 * calls makes the context current first, and m_glReady and m_released tell whether drawing is
 * possible at all. Closing takes several timer ticks, during which m_released keeps the other
 * handlers away from the scene.
 */
#include "apps/view3d/ui/view3dmain.h"

#include "apps/view3d/airflow.h"
#include "apps/view3d/deviceinfo.h"
#include "apps/view3d/padzones.h"
#include "apps/view3d/pickdevice.h"
#include "apps/view3d/projection.h"
#include "apps/view3d/scenelists.h"
#include "apps/view3d/sceneloader.h"
#include "apps/view3d/statuspoll.h"
#include "apps/view3d/ui/gfxfront.h"
#include "apps/view3d/ui/gfxoptions.h"
#include "apps/view3d/ui/viewdevicestate.h"
#include "apps/view3d/view3dlog.h"
#include "apps/view3d/vieweditlink.h"
#include "platform/zvpath.h"
#include "shared/link/presencenames.h"
#include "shared/link/settingsfiles.h"
#include "shared/link/zvfe.h"
#include "shared/model/zvbasic.h"
#include "shared/render3d/realglsink.h"
#include "shared/render3d/statuschange.h"
#include "shared/services/formini.h"
#include "shared/services/language.h"
#include "shared/services/ui/notices.h"
#include "shared/services/ui/placementkeeper.h"
#include "shared/ui/gfxstatus.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <GL/gl.h>
#include <GL/glu.h>

#include <chrono>

namespace {

QString localDataDir() {
    TZVBasic basic;
    basic.setdbdir(QString());
    return basic.getzvdir().localdir;
}

// An empty folder and the settings' own mark for no folder both count as none.
bool hasDataFolder(const properties& settings) {
    return !settings.dirs.dbdir.isEmpty() &&
           settings.dirs.dbdir != QStringView(settingsfiles::noFolder);
}

// The steady clock does not jump when the system time is set, so intervals measured with it stay
// right.
ViewEditLink::Milliseconds now() {
    return std::chrono::duration_cast<ViewEditLink::Milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

// paintGL puts the camera into the projection matrix and leaves the model matrix as identity, so
// projecting and unprojecting use this constant and work in scene coordinates.
constexpr std::array<double, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// With the close timer at 500 ms, three ticks put about 1.5 seconds between the request and the
// real close.
constexpr int closeTicksNeeded = 3;
constexpr float autoFocusZoom = 3.0f;
constexpr double doubleClickZoom = 2.0;

// Red is the lowest byte, then green, then blue: 0xFF0000 is blue. The colour hook in the
// constructor packs its result the same way.
QColor colourOf(uint32_t bcolor) {
    return QColor(static_cast<int>(bcolor & 0xFF), static_cast<int>(bcolor >> 8 & 0xFF),
                  static_cast<int>(bcolor >> 16 & 0xFF));
}

} // namespace

TMain::TMain(QWidget* parent)
    : QOpenGLWidget(parent), m_localdir(localDataDir()), m_file(m_localdir) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Zelva 2.0 Panora"));
    resize(900, 600);
    setFocusPolicy(Qt::StrongFocus);
    // The drawing uses matrix stacks, built-in lighting and display lists, which a core profile
    // does not have. The format must be set before Qt creates the widget's context.
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    setFormat(format);
    if (!m_localdir.isEmpty())
        TFormIni::setfilename(m_file.path());

    m_pad = std::make_unique<GfxFront>(
        m_localdir, [this](int n) { DoAction(n); }, [this] { return m_view.parallel; });
    GfxOptions::Hooks hooks;
    hooks.get = [this] { return GetViewState(); };
    hooks.set = [this](const ViewState& v) { SetViewState(v); };
    hooks.saveOptions = [this](bool defaultView) { SaveOptions(defaultView); };
    hooks.saveDefaultView = [this] { SaveDefaultView(); };
    hooks.chooseColour = [this](uint32_t& colour) {
        // m_options is read when the hook runs, by which time the dialog that is created below
        // exists and can be the parent.
        const QColor chosen = QColorDialog::getColor(colourOf(colour), m_options.get());
        if (!chosen.isValid())
            return false;
        colour = static_cast<uint32_t>(chosen.red() | chosen.green() << 8 | chosen.blue() << 16);
        return true;
    };
    m_options = std::make_unique<GfxOptions>(std::move(hooks));
    m_notice = (new Notices(view3dLog, this))->handler();
    m_placement = new PlacementKeeper(*this, PlacementKeeper::SaveOn::Request);
    m_padPlacement = new PlacementKeeper(*m_pad, PlacementKeeper::SaveOn::Request);

    m_timer1.setInterval(500);
    // Fires once, half a second after the latest show, for one extra repaint.
    m_timer1.setSingleShot(true);
    connect(&m_timer1, &QTimer::timeout, this, [this] { RenderScene(); });
    m_timer2.setInterval(static_cast<int>(ViewEditLink::interval.count()));
    connect(&m_timer2, &QTimer::timeout, this, [this] {
        if (!m_glReady || m_released)
            return;
        // The link gets the device table and may have to change drawn objects, so it runs with the
        // context current.
        makeCurrent();
        m_editLink->run(now());
        doneCurrent();
    });
    m_watchdog.setInterval(1000);
    connect(&m_watchdog, &QTimer::timeout, this, &TMain::watchdog);
    m_poller.setInterval(500);
    connect(&m_poller, &QTimer::timeout, this, &TMain::PollerTimer);
    m_softMoveTimer.setInterval(50);
    // Each tick asks for the next one through afterCameraChange, so the timer rests when the
    // camera has arrived.
    m_softMoveTimer.setSingleShot(true);
    connect(&m_softMoveTimer, &QTimer::timeout, this, &TMain::softMoveTick);
    m_closeTimer.setInterval(500);
    connect(&m_closeTimer, &QTimer::timeout, this, &TMain::closeTick);
}

// The edit link goes first because it was given the device table. The table is then emptied while
// the context is current and the sink still exists, and the sink goes last.
TMain::~TMain() {
    m_editLink.reset();
    if (m_glReady) {
        makeCurrent();
        m_table.clear();
        m_gl.reset();
        doneCurrent();
    }
}

bool TMain::editmode() const { return m_editLink && m_editLink->editmode(); }

void TMain::notice(const QString& text) {
    if (m_notice)
        m_notice(text);
}

// The first show may come before or after initializeGL; whichever is first runs firstActivation.
void TMain::showEvent(QShowEvent* event) {
    if (m_firstActivation)
        firstActivation();
    m_timer1.start();
    QOpenGLWidget::showEvent(event);
}

// Prepares everything that needs no OpenGL: camera, settings, language, data link, options and the
// helpers built on the link. The flag is cleared first, so it runs once. loadScene relies on
// m_requests being set here.
void TMain::firstActivation() {
    m_firstActivation = false;
    m_camera.ResetView();
    m_settings.initdirs();
    m_props = m_settings.getproperties();
    TLanguage& language = TLanguage::instance();
    language.setlangdir(m_localdir);
    language.setlanguage(m_props.language);
    // Without a data folder m_link stays null, and the code below passes null for the queue and
    // the files that would come from it.
    if (hasDataFolder(m_props)) {
        m_link = std::make_unique<TZVFE>();
        m_link->init(m_props.dirs.dbdir, LinkMode::Viewer);
    }
    setWindowTitle(language.gettext(400) + QStringLiteral("   ") + TZVBasic::getversion());
    m_file.LoadOptions(m_view);
    m_pad->SetNav2D(m_view.nav2d);
    // The window makes its own state window only if no hook was set beforehand and there is open
    // data to show.
    if (!m_stateWindow.showDeviceState && m_link && m_link->isOpen()) {
        m_deviceState = std::make_unique<ViewDeviceState>(*m_link, m_props.swcancel, this);
        m_stateWindow = m_deviceState->hooks();
    }
    SendQueue* queue = m_link && m_link->isOpen() ? &m_link->sendqueue() : nullptr;
    m_requests = std::make_unique<DeviceInfoRequests>(
        queue, [this](int zone) { return m_settings.getcomzone(zone); });
    GfxEditFiles* files =
        m_link && m_link->isOpen() && m_link->localDirKnown() ? &m_link->gfxedit() : nullptr;
    m_editLink = std::make_unique<ViewEditLink>(
        m_table, files, m_selected,
        [this] { return m_settings.windowexists(presence::title(presence::setupEditor)); },
        [this] { RenderScene(); });
}

// Qt can call this again for a new context; the early return keeps the scene from being loaded
// twice. firstActivation must have run before loadScene, which uses the link and the request
// helper.
void TMain::initializeGL() {
    if (m_glReady)
        return;
    if (m_firstActivation)
        firstActivation();
    if (!context() || !context()->isValid()) {
        notice(QStringLiteral("Could not initialize OpenGL!"));
        close();
        return;
    }
    m_gl = std::make_unique<RealGlSink>();
    m_glReady = true;
    loadScene();
}

// The order matters: the loader needs the textures, the display lists need the loaded devices, and
// the timers start last, when there is something to poll. If the link is closed or loading fails,
// the notice appears and the view goes on without that data.
void TMain::loadScene() {
    m_counter = 0;
    m_textures = BuildTextures(*m_gl);
    if (m_link && m_link->isOpen()) {
        SceneLoader loader(*m_link, *m_gl, m_table, m_textures,
                           [this](uint16_t id) { m_requests->RequestDeviceInfo(id); });
        m_loaded = loader.LoadDevices(m_view.floorBMP, m_counter);
    }
    if (!m_loaded)
        notice(QStringLiteral("Could not load Setup!"));
    m_requests->reportRefusals();
    BuildDisplayLists();
    LoadDefaultView();
    m_pad->show();
    m_watchdog.start();
    m_poller.start();
}

// Takes the context, calls the free function of the same name and gives the context back. The
// leading colons there are needed, since the plain name would find this member.
void TMain::BuildDisplayLists() {
    if (!m_glReady || m_released)
        return;
    makeCurrent();
    ::BuildDisplayLists(*m_gl, m_view, m_table);
    doneCurrent();
}

void TMain::resizeGL(int, int) { RenderScene(); }

// Draws a whole frame from scratch, setting all the state it needs, and then keeps the projection
// and viewport for picking and for windowPointOf.
void TMain::paintGL() {
    if (!m_glReady || m_released)
        return;
    const double dpr = devicePixelRatioF();
    // OpenGL counts device pixels and Qt logical ones: 900 by 600 at a ratio of 1.5 gives a
    // viewport of 1350 by 900.
    const int w = static_cast<int>(width() * dpr);
    const int h = static_cast<int>(height() * dpr);
    const std::optional<Projection> p = projectionOf(m_view, width(), height());
    // With no usable projection the frame is skipped, and the stored matrices stay those of the
    // last frame drawn.
    if (!p)
        return;
    glViewport(0, 0, w, h);
    const QColor bg = colourOf(m_view.bcolor);
    glClearColor(static_cast<float>(bg.redF()), static_cast<float>(bg.greenF()),
                 static_cast<float>(bg.blueF()), 1.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (p->parallel)
        glOrtho(p->left, p->right, p->bottom, p->top, p->nearPlane, p->farPlane);
    else
        glFrustum(p->left, p->right, p->bottom, p->top, p->nearPlane, p->farPlane);
    const dVektorTAG& e = m_view.eye;
    const dVektorTAG& c = m_view.centre;
    // This multiplies the camera into the projection matrix, which is still selected. The model
    // matrix therefore stays identity, and z points up.
    gluLookAt(e.x, e.y, e.z, c.x, c.y, c.z, 0, 0, 1);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Scaled objects would otherwise have normals of the wrong length and be lit too bright or too
    // dark.
    glEnable(GL_NORMALIZE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The last component 0 makes this a direction and not a place. As the model matrix is identity
    // here, the light stays fixed to the scene when the camera turns.
    const GLfloat light[] = {1, 1, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    const GLfloat ambient[] = {0.9f, 0.9f, 0.9f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    // Back faces are drawn too, since culling is off, and this lights them with their normals
    // reversed.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glCallList(scenelist::scene);
    glFlush();
    glFinish();
    // These belong to the frame on the screen, so a click is resolved against what the user sees
    // even if the view state has changed since.
    glGetDoublev(GL_PROJECTION_MATRIX, m_projection.data());
    glGetIntegerv(GL_VIEWPORT, m_viewport.data());
}

// Projects a scene point to logical window coordinates. OpenGL counts rows from the bottom, so y
// is turned over: with a viewport height of 900 and a ratio of 1.5, row 449 becomes (900 - 1 -
// 449) / 1.5 = 300. Gives nothing when the viewport is empty or the projection fails.
std::optional<QPoint> TMain::windowPointOf(const dVektorTAG& p) const {
    if (m_viewport[3] == 0)
        return std::nullopt;
    GLdouble x = 0, y = 0, z = 0;
    if (gluProject(p.x, p.y, p.z, identity.data(), m_projection.data(), m_viewport.data(), &x, &y,
                   &z) != GL_TRUE)
        return std::nullopt;
    const double dpr = devicePixelRatioF();
    return QPoint(static_cast<int>(x / dpr), static_cast<int>((m_viewport[3] - 1 - y) / dpr));
}

// Stores the clamped state, so the options dialog may pass values outside the limits. The lists
// are rebuilt after m_view is set because they are built from it.
void TMain::SetViewState(ViewState view) {
    view = clampedView(view);
    const bool floorChanged = view.floorBMP != m_view.floorBMP;
    m_view = view;
    // The devices are told only when the floor setting really changed, and only those the table
    // reports as ready.
    if (floorChanged && m_glReady && !m_released) {
        makeCurrent();
        for (int id = 1; id <= 255; ++id)
            if (TZVGfx300Device* d = m_table.ready(static_cast<uint16_t>(id)))
                d->setusefloorpic(view.floorBMP);
        doneCurrent();
    }
    m_pad->SetNav2D(m_view.nav2d);
    BuildDisplayLists();
    RenderScene();
}

void TMain::ShowOptions() {
    m_options->show();
    m_options->raise();
}

void TMain::LoadDefaultView() {
    // The current state is handed in and nothing comes back when no default view is stored; the
    // camera then takes its built-in position.
    const std::optional<ViewState> stored = m_file.LoadDefaultView(m_view);
    if (!stored)
        m_camera.ResetView();
    else
        m_camera.goTo(stored->eye, stored->centre, stored->zoom);
    afterCameraChange();
}

void TMain::SaveDefaultView() { m_file.SaveDefaultView(m_view); }

void TMain::SaveOptions(bool defaultView) { m_file.SaveOptions(m_view, defaultView); }

// Runs one pad action. Cases that break have moved the camera and go on to afterCameraChange; the
// others return because there is nothing to follow up or, as in LoadDefaultView, it has been done
// already.
void TMain::DoAction(int n) {
    using K = pad::Action::Kind;
    const pad::Action a = pad::actionOf(n, m_pad->nav2d());
    switch (a.kind) {
    case K::None:
        return;
    case K::Close:
        // The pad saves its placement only on request, and this is done before close() starts the
        // shutdown.
        m_padPlacement->save();
        close();
        return;
    case K::Move:
        m_camera.MoveCamera(a.dx, a.dy, a.dz);
        break;
    case K::Zoom:
        m_camera.ZoomCamera(a.factor);
        break;
    case K::LoadDefaultView:
        LoadDefaultView();
        return;
    case K::AskSaveDefaultView: {
        const TLanguage& language = TLanguage::instance();
        if (QMessageBox::question(m_pad.get(), language.gettext(409), language.gettext(13)) ==
            QMessageBox::Yes)
            SaveDefaultView();
        return;
    }
    case K::Options:
        ShowOptions();
        return;
    case K::WheelZoom:
        m_pad->state().wheelZooms();
        return;
    }
    afterCameraChange();
}

// Repaints after any camera change and, while a soft move is under way, starts the timer for the
// next step. softMoveTick comes back here, which forms the loop.
void TMain::afterCameraChange() {
    if (m_camera.softMoving())
        m_softMoveTimer.start();
    RenderScene();
}

void TMain::softMoveTick() {
    m_camera.SoftMoveStep(false, 0, {}, {});
    afterCameraChange();
}

// Refreshes the devices and the air marks in one stretch with the context current, then gives it
// back before focusing, because AutoFocusDevice takes the context itself. The state window is
// brought up to date only if it is visible, so polling does not open it.
void TMain::PollerTimer() {
    if (!m_glReady || m_released)
        return;
    makeCurrent();
    const PollOutcome outcome = pollStatus(m_table);
    if (outcome.allFlags & changeflag::drive)
        UpdateAirFlow(m_table);
    doneCurrent();
    // Priority 0 means that no device asked for the focus.
    if (outcome.priority != 0)
        AutoFocusDevice(outcome.focusId, outcome.priority);
    if (m_stateWindow.deviceStateVisible && m_stateWindow.deviceStateVisible())
        showState(false);
    RenderScene();
}

// Moves the camera to a device whose change is important enough for the chosen auto-focus level,
// selects it and opens the state window. A device that is not ready changes nothing.
void TMain::AutoFocusDevice(uint16_t id, uint32_t priority) {
    if (!focusWanted(priority, m_view.autozoom))
        return;
    TZVGfx300Device* d = m_table.ready(id);
    if (!d)
        return;
    const dVektorTAG p = d->getpos();
    m_camera.FocusPoint(p.x, p.y, p.z, autoFocusZoom);
    afterCameraChange();
    m_selected = id;
    if (m_glReady && !m_released) {
        makeCurrent();
        d->setselected(true);
        doneCurrent();
    }
    showState(true);
}

void TMain::showState(bool newDevice) {
    if (m_stateWindow.showDeviceState)
        m_stateWindow.showDeviceState(deviceStateOf(m_table, m_selected, newDevice));
}

// Finds the scene point under the pointer from the depth of the last frame and lets PickDevice
// choose a device from it. Does nothing before a frame has set the viewport.
void TMain::pickAt(QPoint at, Qt::MouseButtons buttons, bool doubleClick) {
    if (!m_glReady || m_released || m_viewport[3] == 0)
        return;
    makeCurrent();
    const PickPixel px = pickPixel(at.x(), at.y(), m_viewport[3], devicePixelRatioF());
    GLfloat depth = 1.0f;
    glReadPixels(px.x, px.row, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    // The depth buffer is cleared to 1, so this value means background: there is no point to pick,
    // and a double click there does not move the camera either.
    if (depth >= 1.0f) {
        doneCurrent();
        return;
    }
    GLdouble x = 0, y = 0, z = 0;
    gluUnProject(px.x, px.row, depth, identity.data(), m_projection.data(), m_viewport.data(), &x,
                 &y, &z);
    const bool hit = PickDevice(m_table, {x, y, z}, m_selected);
    doneCurrent();
    RenderScene();
    // In edit mode the left button only selects, and the state window needs the right one.
    if (hit && (!editmode() || buttons.testFlag(Qt::RightButton)))
        showState(true);
    if (doubleClick) {
        double zoom = m_view.zoom;
        // In the parallel view a double click zooms to a fixed 2.0 and sets the wheel to zooming;
        // in perspective the current zoom is kept.
        if (m_view.parallel) {
            m_pad->state().wheelZooms();
            zoom = doubleClickZoom;
        }
        m_camera.FocusPoint(x, y, z, static_cast<float>(zoom));
        afterCameraChange();
    }
}

void TMain::mousePressEvent(QMouseEvent* event) {
    pickAt(event->position().toPoint(), event->buttons() | event->button(), false);
}

// Qt sends an ordinary press before the double click, so pickAt has already run once for the same
// spot.
void TMain::mouseDoubleClickEvent(QMouseEvent* event) {
    pickAt(event->position().toPoint(), event->buttons() | event->button(), true);
}

void TMain::keyPressEvent(QKeyEvent* event) {
    m_pad->handleKey(event->key(), event->modifiers().testFlag(Qt::KeypadModifier));
    event->accept();
}

void TMain::wheelEvent(QWheelEvent* event) {
    if (event->angleDelta().y() != 0)
        m_pad->handleWheel(event->angleDelta().y() > 0);
    event->accept();
}

// Closes the view when the main program is gone. Otherwise it brings the edit mode up to date once
// a second and lets m_timer2 run only while that mode is on.
void TMain::watchdog() {
    if (m_mainProgram.gone())
        close();
    if (!m_editLink || !m_glReady || m_released)
        return;
    makeCurrent();
    m_editLink->updateEditMode(now());
    doneCurrent();
    if (m_editLink->editmode() && !m_timer2.isActive())
        m_timer2.start();
    else if (!m_editLink->editmode())
        m_timer2.stop();
}

// The first request is refused and only starts the closing timer; further requests meanwhile
// change nothing. When closeTick has set m_closeAllowed, its own close() comes through here and is
// accepted.
void TMain::closeEvent(QCloseEvent* event) {
    if (m_closeAllowed) {
        m_pad->hide();
        m_options->hide();
        if (m_deviceState)
            m_deviceState->window().hide();
        event->accept();
        Q_EMIT closed();
        return;
    }
    event->ignore();
    if (!m_closeTimer.isActive())
        m_closeTimer.start();
}

// The first tick saves the placement, waits for OpenGL to finish and sets m_released, so the poll,
// the edit timer and painting stop using the scene. The following ticks only count, and the third
// closes the window.
void TMain::closeTick() {
    if (!m_released) {
        m_placement->save();
        if (m_glReady) {
            makeCurrent();
            glFinish();
            doneCurrent();
        }
        m_released = true;
    }
    if (++m_closeTicks < closeTicksNeeded)
        return;
    // Must be set before close(), or closeEvent would refuse again and restart the timer.
    m_closeAllowed = true;
    m_closeTimer.stop();
    close();
}
