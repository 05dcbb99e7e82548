// The 3D view's two heavy moments: one status poll of about 1,000 devices from real status
// files (goal: under 100 ms), beside plain positional reads of the same records, and building
// the scene with its label textures from the setup file (goal: under 5 s), beside a plain read
// of that file; the process memory after the build is printed.
//
// The scene is built once through the renderer's call recorder and once into a real OpenGL
// context when one can be made (run under xvfb-run with QT_QPA_PLATFORM=xcb); the label says
// which. Each build runs once: the devices free their own label textures when the table goes,
// but the scene's shared textures and lists stay with the context.
#include "apps/view3d/devicetable.h"
#include "apps/view3d/scenelists.h"
#include "apps/view3d/sceneloader.h"
#include "apps/view3d/statuspoll.h"
#include "bench/benchmarkmain.h"
#include "bench/sidebyside.h"
#include "shared/link/zvfe.h"
#include "shared/model/statusfile.h"
#include "shared/render3d/glrecorder.h"
#include "shared/render3d/realglsink.h"
#include "tests/support/testdatadir.h"
#include "tests/view3d/viewplant.h"

#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int zones = 10;
constexpr int devicesPerZone = 100;

std::vector<viewtest::Node> bigPlant() {
    std::vector<viewtest::Node> nodes;
    for (int z = 1; z <= zones; ++z) {
        nodes.push_back({static_cast<uint8_t>(z), 254, 4, 255, 0, -1, z * 2.0, 1});
        for (int a = 1; a <= devicesPerZone; ++a)
            nodes.push_back({static_cast<uint8_t>(z), static_cast<uint8_t>(a), 20,
                             static_cast<uint8_t>(a == 1 ? 254 : a - 1), 0, a * 0.8, z * 2.0, 1});
    }
    return nodes;
}

struct Plant {
    Plant() {
        viewtest::writeSetup(dir.dataDir(), bigPlant());
        StatusFiles files(dir.dataDir());
        viewtest::resetStatus(files);
        link.init(dir.dataDir(), LinkMode::Viewer);
    }
    TestDataDir dir;
    TZVFE link;
};

Plant& plant() {
    static Plant* p = new Plant;
    return *p;
}

// The records a poll reads per device: its status and second status record and its zone's.
int plainStatusReads(const DeviceTable& table, const QString& dbdir) {
    const int fd1 = ::open(QFile::encodeName(statusFilePath(dbdir)).constData(), O_RDONLY);
    const int fd2 = ::open(QFile::encodeName(status2FilePath(dbdir)).constData(), O_RDONLY);
    int count = 0;
    table.forEach([&](uint16_t id, TZVGfx300Device&) {
        zvstatus s;
        zvstatus2 s2;
        zvstatus zone;
        const bool ok =
            ::pread(fd1, &s, sizeof s, off_t(id) * sizeof s) == sizeof s &&
            ::pread(fd2, &s2, sizeof s2, off_t(id) * sizeof s2) == sizeof s2 &&
            ::pread(fd1, &zone, sizeof zone, off_t(id & 0xFF00) * sizeof zone) == sizeof zone;
        count += ok ? 1 : 0;
    });
    ::close(fd1);
    ::close(fd2);
    return count;
}

long residentKilobytes() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

void BM_StatusPoll(benchmark::State& state) {
    Plant& p = plant();
    GlRecorder gl;
    DeviceTable table;
    TextureSlots textures{};
    uint16_t counter = 0;
    SceneLoader(p.link, gl, table, textures, [](uint16_t) {}).LoadDevices(true, counter);
    const int devices = table.count();
    runSideBySide(
        state, "devices", "plain_reads", devices,
        [&] { return plainStatusReads(table, p.link.getdbdir()); },
        [&] {
            pollStatus(table);
            return table.count();
        });
}
BENCHMARK(BM_StatusPoll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

struct GlContext {
    QOpenGLContext context;
    QOffscreenSurface surface;
    bool ready = false;
    GlContext() {
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        context.setFormat(format);
        if (!context.create())
            return;
        surface.setFormat(context.format());
        surface.create();
        ready = context.makeCurrent(&surface);
    }
};

void BM_BuildScene(benchmark::State& state) {
    Plant& p = plant();
    // Argument 1: the real context when one can be made; 0: the call recorder, which leaves the
    // label pictures' painting and the lists' building without the texture uploads.
    GlContext glContext;
    const bool real = state.range(0) == 1 && glContext.ready;
    const QString setupPath = SystemSetupFile::path(p.link.getdbdir());
    int devices = 0;
    runSideBySide(
        state, "devices", "plain_setup_read", 1,
        [&] {
            QFile f(setupPath);
            return f.open(QIODevice::ReadOnly) && !f.readAll().isEmpty() ? 1 : 0;
        },
        [&] {
            std::unique_ptr<GlSink> gl;
            if (real)
                gl = std::make_unique<RealGlSink>();
            else
                gl = std::make_unique<GlRecorder>();
            auto table = std::make_unique<DeviceTable>();
            TextureSlots textures = BuildTextures(*gl);
            uint16_t counter = 0;
            const bool loaded = SceneLoader(p.link, *gl, *table, textures, [](uint16_t) {
                                }).LoadDevices(true, counter);
            BuildDisplayLists(*gl, ViewState{}, *table);
            devices = table->count();
            state.counters["resident_MB"] = static_cast<double>(residentKilobytes()) / 1024;
            table.reset();
            gl.reset();
            return loaded ? 1 : 0;
        });
    state.counters["scene_devices"] = devices;
    state.SetLabel(real ? "real OpenGL context" : "call recorder");
}
BENCHMARK(BM_BuildScene)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
