// The program's windows on Mesa under a virtual X server: a small plant drawn from a prepared
// setup, a pick at a known pixel, the pad and the options dialog, and the close once the main
// program's presence is gone. The pictures are saved to the build folder.
#include "apps/view3d/ui/gfxfront.h"
#include "apps/view3d/ui/gfxoptions.h"
#include "apps/view3d/ui/view3dmain.h"
#include "apps/view3d/ui/viewdevicestate.h"
#include "platform/presencelock.h"
#include "shared/link/presencenames.h"
#include "shared/link/setupuserrecord.h"
#include "shared/services/inidocument.h"
#include "shared/services/zv20fkts.h"
#include "shared/ui/gfxstatus.h"
#include "tests/support/guiapplication.h"
#include "tests/view3d/viewplant.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QMouseEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using viewtest::Node;

// Keeps the event loop running while it waits, since timers and repaints of the windows would
// otherwise stand still. The condition is tested first, so one that already holds returns at once,
// and it may be called many times. With a condition that is never true it serves as a plain pause
// of the given length.
bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void save(const QImage& picture, const QString& name) {
    // QImage::save creates no folders. Its result is not checked, so a picture that cannot be
    // written does not fail a test.
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    picture.save(QStringLiteral(SCREENSHOT_FOLDER "/") + name);
}

class ViewWindow : public ::testing::Test {
  protected:
    // Prepares everything on disk before a window exists: settings, language, setup, status files
    // and the stored default view. The window or the started program then finds a complete plant
    // when it loads.
    void SetUp() override {
        guiApplication();
        viewtest::writeSettings(dir);
        QFile::copy(QStringLiteral(ZELVA_PROGRAM_FOLDER "/zv20language.zvw"),
                    dir.localDir() + QStringLiteral("zv20language.zvw"));
        // The head, the diverter 0x0181 and the stations 0x0103 and 0x0104 stand in one row at x
        // -1.5, 0, 1.5 and 3, so that each can be hit by its own click. The building 0x0001 stands
        // apart at y 3.
        viewtest::writeSetup(dir.dataDir(), {{1, 254, 4, 255, 0, -1.5, 0, 1},
                                             {1, 0x81, 12, 254, 0, 0, 0, 1},
                                             {1, 3, 20, 0x81, 1, 1.5, 0, 1},
                                             {1, 4, 20, 0x81, 0, 3, 0, 1},
                                             {0, 1, 0, 255, 0, -3, 3, 0}});
        StatusFiles files(dir.dataDir());
        viewtest::resetStatus(files);
        // The state belongs to the zone and is stored under its head's id. Clicks on both stations
        // of zone 1 are later expected to report it.
        zvstatus zone{};
        zone.id = 0x01FE;
        zone.zonestate = 5;
        ASSERT_EQ(files.writestatus(zone), ZvResult::Done);
        zvstatus error{};
        error.id = 0x0104;
        error.status = 0x80;
        ASSERT_EQ(files.writestatus(error), ZvResult::Done);
        // The default view looks at the row of devices from the front.
        IniDocument ini;
        ini.open(dir.localDir() + QStringLiteral("ZV20Panora.ini"));
        // The settings hold whole numbers. The zoom is kept in thousandths, so 1600 is read back
        // as 1.6.
        const std::pair<const char*, int> keys[] = {
            {"defviewx", 5},   {"defviewy", 40},   {"defviewz", 25}, {"defcenterx", 5},
            {"defcentery", 0}, {"defcenterz", 10}, {"zoom", 1600}};
        for (const auto& [key, value] : keys)
            ini.writeInteger(QStringLiteral("Options"), QString::fromLatin1(key), value);
        ASSERT_TRUE(ini.save());
        // Stands in for the running main program. It must be held before the view starts, because
        // the view closes when this presence is missing; tests release it to make that happen.
        ASSERT_TRUE(frontEnd.hold(dir.localDir(), presence::title(presence::mainProgram)));
    }

    // With ownStateWindow the view opens its own device state window instead of the recorder.
    void start(bool ownStateWindow = false) {
        // Both hooks are set before show(), so notices and device clicks are caught from the first
        // moment. Notices go into a list that a test can check.
        main = std::make_unique<TMain>();
        main->setNoticeShower([this](const QString& text) { notices.append(text); });
        if (!ownStateWindow)
            main->setDeviceStateWindow(
                {[this](const DeviceStateShow& s) { shown.push_back(s); }, [] { return false; }});
        main->resize(800, 500);
        main->show();
        // Loading goes on after show() has returned. Devices and pick boxes can be used only once
        // loaded() is true.
        ASSERT_TRUE(waitFor([this] { return main->loaded(); }));
    }

    // The events go straight to the window and are handled before sendEvent returns, so a test can
    // check the selection on the next line. On release the set of held buttons is already empty,
    // as Qt reports it for a real mouse.
    void click(QPoint at, Qt::MouseButton button) {
        QMouseEvent press(QEvent::MouseButtonPress, at, main->mapToGlobal(at), button, button,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(main.get(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, main->mapToGlobal(at), button,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(main.get(), &release);
    }

    // Takes the middle of the box in x and z on its side of largest y, the one that faces the
    // stored eye. If the point cannot be projected the result is -1, -1, which lies outside the
    // window and fails a check against its rect. The device must be ready, as the pointer is used
    // unchecked.
    QPoint labelCentre(uint16_t id) const {
        const PickBox box = main->devices().ready(id)->pickbox();
        const dVektorTAG centre{(box.minimum.x + box.maximum.x) / 2, box.maximum.y,
                                (box.minimum.z + box.maximum.z) / 2};
        return main->windowPointOf(centre).value_or(QPoint(-1, -1));
    }

    // Declared first and so destroyed last: the folder outlives the presence lock and the window
    // that use it.
    TestDataDir dir;
    PresenceLock frontEnd;
    std::unique_ptr<TMain> main;
    QStringList notices;
    std::vector<DeviceStateShow> shown;
};

TEST_F(ViewWindow, SmallPlantIsDrawnAndAPickSelectsTheDeviceUnderTheMouse) {
    start();
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u' ').toStdString();
    EXPECT_EQ(main->devices().count(), 5);
    EXPECT_NEAR(main->GetViewState().zoom, 1.6, 1e-9) << "the stored default view";
    main->PollerTimer(); // the status files' colours and the zone's state
    const QImage frame = main->grabFramebuffer();
    save(frame, QStringLiteral("view3d_smallplant.png"));
    // Looks at one pixel in sixteen, about 25000 samples for a picture of 800 by 500, and counts
    // those unlike the corner. More than 500 of them, some 2 %, show that a scene was drawn
    // without tying the test to exact colours.
    int drawn = 0;
    const QRgb background = frame.pixel(2, 2);
    for (int y = 0; y < frame.height(); y += 4)
        for (int x = 0; x < frame.width(); x += 4)
            drawn += frame.pixel(x, y) != background ? 1 : 0;
    EXPECT_GT(drawn, 500);

    const QPoint at = labelCentre(0x0104);
    ASSERT_TRUE(main->rect().contains(at)) << at.x() << "," << at.y();
    click(at, Qt::LeftButton);
    EXPECT_EQ(main->selectedId(), 0x0104);
    // One entry is recorded for each click that hits a device. The click on the background further
    // down adds none, which is why the total stays at two.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].newDevice);
    EXPECT_EQ(shown[0].id, 0x0104);
    EXPECT_EQ(shown[0].zoneState, 5);
    EXPECT_EQ(shown[0].device.typ, 20);

    const QPoint other = labelCentre(0x0103);
    click(other, Qt::LeftButton);
    EXPECT_EQ(main->selectedId(), 0x0103);
    main->grabFramebuffer();
    // This corner is empty in the stored view. Unlike a hit, it must neither move the selection
    // nor open the state window.
    click(QPoint(5, 5), Qt::LeftButton);
    EXPECT_EQ(main->selectedId(), 0x0103) << "the empty background changes nothing";
    EXPECT_EQ(shown.size(), 2u);
    save(main->grabFramebuffer(), QStringLiteral("view3d_selected.png"));
}

TEST_F(ViewWindow, InEditModeOnlyTheRightButtonOpensTheStateWindow) {
    PresenceLock editor;
    // The presence of the setup editor is what puts the view into edit mode. The view notices it,
    // and its end, after a delay, so both changes are waited for.
    ASSERT_TRUE(editor.hold(dir.localDir(), presence::title(presence::setupEditor)));
    start();
    ASSERT_TRUE(waitFor([this] { return main->editmode(); }, 3000));
    main->grabFramebuffer();
    click(labelCentre(0x0104), Qt::LeftButton);
    EXPECT_EQ(main->selectedId(), 0x0104);
    EXPECT_TRUE(shown.empty()) << "the left button only selects";
    // The right button selects as well as opens, so the id changes from 0x0104 to 0x0103 together
    // with the first recorded entry.
    click(labelCentre(0x0103), Qt::RightButton);
    EXPECT_EQ(main->selectedId(), 0x0103);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id, 0x0103);
    editor.release();
    EXPECT_TRUE(waitFor([this] { return !main->editmode(); }, 3000));
}

// The soft move is off by default, so the new zoom and centre can be read directly after the
// event.
TEST_F(ViewWindow, ADoubleClickFocusesAndZooms) {
    start();
    main->grabFramebuffer();
    const QPoint at = labelCentre(0x0103);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, main->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(main.get(), &dbl);
    EXPECT_DOUBLE_EQ(main->GetViewState().zoom, 2.0);
    // The tolerance is wide because the focus takes the picked point, not the device's position,
    // and rounds it to tenths.
    EXPECT_NEAR(main->GetViewState().centre.x, 1.5, 0.31);
    EXPECT_EQ(main->pad().state().wheel(true), 11) << "the wheel now zooms";
}

TEST_F(ViewWindow, PadAndOptionsDialog) {
    start();
    ASSERT_TRUE(waitFor([this] { return main->pad().isVisible(); }));
    // The pad's title doubles as the presence name under which other programs, and the test of the
    // started program below, find the running view.
    EXPECT_EQ(main->pad().windowTitle(), presence::title(presence::plantViewPad));
    EXPECT_TRUE(windowPresent(dir.localDir(), presence::title(presence::plantViewPad)));
    save(main->pad().grab().toImage(), QStringLiteral("view3d_pad.png"));
    // The state is set directly, without a mouse event, so the pad has to be told to repaint
    // before the picture is taken.
    main->pad().state().pointAt(3);
    main->pad().update();
    save(main->pad().grab().toImage(), QStringLiteral("view3d_pad_left.png"));

    main->ShowOptions();
    GfxOptions& options = main->options();
    ASSERT_TRUE(waitFor([&] { return options.isVisible(); }));
    save(options.grab().toImage(), QStringLiteral("view3d_options.png"));
    // A copy of the whole state, since cancelling has to bring back all settings and not just the
    // one that was clicked.
    const ViewState before = main->GetViewState();
    options.CheckBoxes[1]->click(); // grid off
    // The dialog works on the live view and not on a draft, so cancel is an undo of changes that
    // are already visible.
    EXPECT_FALSE(main->GetViewState().grid) << "in effect at once";
    options.Button2->click(); // cancel
    EXPECT_TRUE(main->GetViewState().grid);
    EXPECT_EQ(main->GetViewState(), before);
}

// Follows the state window through its life: hidden at first, opened by a click, refreshed by the
// poller while visible, left alone while hidden, and filled anew by the next click.
TEST_F(ViewWindow, AClickOpensTheViewsOwnStateWindowAndThePollerRefreshesItWhileVisible) {
    // The owner is tied to the device by dev, the same 0x0104 that is clicked below. It is stored
    // before start() so that the view finds it when it reads the setup.
    user owner = setupfile::defaultuser(0);
    owner.dest = 0x1234;
    owner.dev = 0x0104;
    owner.name = u"Lab Bench";
    owner.valid = true;
    ASSERT_TRUE(SystemSetupFile::edit(
        dir.dataDir(), [&](IniDocument& setup) { setupfile::writeuser(setup, owner); }));
    start(true);
    ASSERT_NE(main->deviceState(), nullptr);
    TGfxStatus& window = main->deviceState()->window();
    EXPECT_FALSE(window.isVisible()) << "hidden until a device is chosen";
    // Called by hand so that the status files are read now and the test does not depend on the
    // timer's period.
    main->PollerTimer();
    main->grabFramebuffer();
    click(labelCentre(0x0104), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return window.isVisible(); }));
    EXPECT_EQ(window.currentdevice(), 0x0104);
    EXPECT_EQ(window.currentzonestate(), 5);
    const zvdevice device = main->devices().ready(0x0104)->readdev();
    EXPECT_TRUE(window.windowTitle().endsWith(TZV20Fkts::devstring(device)))
        << window.windowTitle().toStdString();
    EXPECT_EQ(window.AdvStringGrid2->rowCount(), devicestate::entrymask(device).count + 1);
    EXPECT_TRUE(window.AdvStringGrid3->isColumnHidden(1)) << "no slot cancelling by default";
    EXPECT_TRUE(window.GroupBox1->title().endsWith(QStringLiteral("Lab Bench")))
        << "the owner from the setup tables: " << window.GroupBox1->title().toStdString();
    save(window.grab().toImage(), QStringLiteral("view3d_devicestate.png"));

    // Each change of the zone is a write followed by one poll. The state goes 5, 4, 0, so each
    // check can tell a refreshed window from a stale one.
    StatusFiles files(dir.dataDir());
    zvstatus zone{};
    zone.id = 0x01FE;
    zone.zonestate = 4;
    ASSERT_EQ(files.writestatus(zone), ZvResult::Done);
    main->PollerTimer();
    EXPECT_EQ(window.currentzonestate(), 4) << "refreshed while visible";
    EXPECT_EQ(window.currentdevice(), 0x0104);

    // With the window hidden, the file says 0 and the window still 4. The click on 0x0103, which
    // is in the same zone, then has to show 0 and not the old value.
    window.hide();
    zone.zonestate = 0;
    ASSERT_EQ(files.writestatus(zone), ZvResult::Done);
    main->PollerTimer();
    EXPECT_EQ(window.currentzonestate(), 4) << "a hidden window is left alone";
    EXPECT_FALSE(window.isVisible());

    click(labelCentre(0x0103), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return window.isVisible(); }));
    EXPECT_EQ(window.currentdevice(), 0x0103);
    EXPECT_EQ(window.currentzonestate(), 0);
}

// The counterpart to the default, where this column is hidden. The setting is saved before
// start(), so it is in place when the state window is made.
TEST_F(ViewWindow, TheStateWindowCancelsSlotsWhenTheSettingsSaySo) {
    IniDocument ini;
    ini.open(settingsfiles::settingsPath(dir.localDir()));
    ini.writeBool(QStringLiteral("Others"), QStringLiteral("swcancel"), true);
    ASSERT_TRUE(ini.save());
    start(true);
    main->grabFramebuffer();
    click(labelCentre(0x0104), Qt::LeftButton);
    TGfxStatus& window = main->deviceState()->window();
    ASSERT_TRUE(waitFor([&] { return window.isVisible(); }));
    EXPECT_FALSE(window.AdvStringGrid3->isColumnHidden(1));
    EXPECT_GT(window.AdvStringGrid3->columnWidth(1), 0);
}

TEST_F(ViewWindow, TheViewClosesWhenTheMainProgramIsGone) {
    start();
    QSignalSpy closed(main.get(), &TMain::closed);
    // One round of events with the presence still held, to show that the view does not close on
    // its own.
    QCoreApplication::processEvents();
    EXPECT_EQ(closed.count(), 0);
    frontEnd.release();
    // Five watchdog ticks a second apart, then the close takes about 1.5 s.
    EXPECT_TRUE(waitFor([&] { return closed.count() == 1; }, 15000));
    EXPECT_FALSE(main->isVisible());
}

// The program itself from the program folder, on the prepared plant: it starts (its pad holds
// "ZV-Gfx-RC" from then on), draws the scene, and ends by itself once the main program is gone.
// A loaded machine may take a while to start it.
TEST_F(ViewWindow, TheProgramRunsFromItsFolderAndEndsWithTheMainProgram) {
    QProcess program;
    program.setProgram(QStringLiteral(ZELVA_PROGRAM_FOLDER "/ZV20Panora"));
    program.start();
    ASSERT_TRUE(program.waitForStarted());
    // The pad's presence is the sign that the program is up. On failure the process state and its
    // error output go into the message, as nothing else of a separate process can be seen here.
    EXPECT_TRUE(waitFor(
        [&] { return windowPresent(dir.localDir(), presence::title(presence::plantViewPad)); },
        30000))
        << program.state() << " " << program.readAllStandardError().toStdString();
    // A plain pause, so that the scene can be drawn before the screen is captured. The result is
    // meant to be false and is ignored.
    waitFor([] { return false; }, 1500);
    // The screen picture is an extra: without the import tool the test goes on and can still pass.
    const QString screen = QStandardPaths::findExecutable(QStringLiteral("import"));
    if (!screen.isEmpty()) {
        QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
        QProcess::execute(screen, {QStringLiteral("-window"), QStringLiteral("root"),
                                   QStringLiteral(SCREENSHOT_FOLDER "/zv20panora_bin.png")});
    }
    // The test does not stop the program itself. A normal exit with code 0 therefore shows that it
    // noticed the missing presence and closed in order.
    frontEnd.release();
    EXPECT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

// Where no OpenGL context can be made (the offscreen platform, no X server) the program says that
// 3D drawing is not available, in its log and once to the user, and ends cleanly once the main
// program is gone, instead of failing in its first repaint.
TEST_F(ViewWindow, WithoutOpenGlTheProgramSaysSoAndEndsWithTheMainProgram) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both display variables are removed along with choosing the offscreen platform, so the child
    // process is not led to a display that could give it a context.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProgram(QStringLiteral(ZELVA_PROGRAM_FOLDER "/ZV20Panora"));
    program.start();
    ASSERT_TRUE(program.waitForStarted());
    QByteArray errors;
    EXPECT_TRUE(waitFor(
        [&] {
            // Reading empties the process's buffer, so the pieces are gathered in errors for the
            // count at the end. The wait also stops when the program has ended, so a crash is
            // reported at once and not after 30 s.
            errors += program.readAllStandardError();
            return errors.contains("3D drawing is not available") ||
                   program.state() == QProcess::NotRunning;
        },
        30000));
    // Gives the program time to fail in a repaint after its message, before the next line asks
    // whether it still runs.
    waitFor([] { return false; }, 1500);
    EXPECT_EQ(program.state(), QProcess::Running) << "it stays while the main program runs";
    frontEnd.release();
    EXPECT_TRUE(program.waitForFinished(30000));
    // Picks up what was written between the last read and the exit, so that the count covers the
    // whole run and a repeated message would be found.
    errors += program.readAllStandardError();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(errors.count("3D drawing is not available"), 1) << errors.toStdString();
}

} // namespace

// A main of its own, because the Qt application has to exist before a test makes a window.
// InitGoogleTest takes its own options out of argv.
int main(int argc, char** argv) {
    guiApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
