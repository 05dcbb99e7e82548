// The 3D view's two heavy moments on a plant of about 1,000 named devices, both through a real
// OpenGL context (run under xvfb-run with QT_QPA_PLATFORM=xcb, as scripts/bench does): one
// status poll from real status files (goal: under 100 ms) beside plain positional reads of the
// same records, and building the scene with its label textures from the setup file (goal: under
// 5 s) beside a plain read of that file, with the process's resident memory once the scene
// stands and has been drawn once (goal: under 120 MB). Without a context the program prints no
// figure and fails: the call recorder has no textures, so its memory and time say nothing about the
// view's.
#include "apps/view3d/devicetable.h"
#include "apps/view3d/scenelists.h"
#include "apps/view3d/sceneloader.h"
#include "apps/view3d/statuspoll.h"
#include "bench/benchmarkmain.h"
#include "bench/sidebyside.h"
#include "shared/link/zvfe.h"
#include "shared/model/statusfile.h"
#include "shared/render3d/realglsink.h"
#include "tests/support/testdatadir.h"
#include "tests/view3d/viewplant.h"

#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <GL/gl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int zones = 10;
constexpr int devicesPerZone = 100;
constexpr double goalResidentMegabytes = 120;
constexpr double goalBuildSeconds = 5;
constexpr double goalPollMilliseconds = 100;

// Names as plants give them: ward, floor and room, up to 24 characters.
QString stationName(int zone, int address) {
    static const char* const wards[] = {"Surgery",   "Central Lab",    "Emergency", "Pharmacy",
                                        "Radiology", "Intensive Care", "Oncology",  "Pathology"};
    return QStringLiteral("%1 %2.%3 Room %4")
        .arg(QLatin1String(wards[(zone + address) % 8]))
        .arg(zone)
        .arg(address % 7)
        .arg(100 + address);
}

std::vector<viewtest::Node> bigPlant() {
    std::vector<viewtest::Node> nodes;
    for (int z = 1; z <= zones; ++z) {
        nodes.push_back({static_cast<uint8_t>(z), 254, 4, 255, 0, -1, z * 2.0, 1});
        for (int a = 1; a <= devicesPerZone; ++a)
            nodes.push_back({static_cast<uint8_t>(z), static_cast<uint8_t>(a), 20,
                             static_cast<uint8_t>(a == 1 ? 254 : a - 1), 0, a * 0.8, z * 2.0, 1, 0,
                             stationName(z, a)});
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

// "VmRSS" now, "VmHWM" the most the process has held.
double megabytesOf(const QByteArray& field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').front().toDouble() / 1024;
    return -1;
}

// The view's context, made once before any benchmark runs.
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

GlContext& glContext() {
    static GlContext* c = new GlContext;
    return *c;
}

void BM_StatusPoll(benchmark::State& state) {
    Plant& p = plant();
    RealGlSink gl;
    DeviceTable table;
    TextureSlots textures = BuildTextures(gl);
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
    state.counters["goal_ms"] = goalPollMilliseconds;
}

void BM_BuildScene(benchmark::State& state) {
    Plant& p = plant();
    const QString setupPath = SystemSetupFile::path(p.link.getdbdir());
    const double before = megabytesOf("VmRSS");
    double resident = 0;
    int devices = 0;
    runSideBySide(
        state, "scenes", "plain_setup_read", 1,
        [&] {
            QFile f(setupPath);
            return f.open(QIODevice::ReadOnly) && !f.readAll().isEmpty() ? 1 : 0;
        },
        [&] {
            auto gl = std::make_unique<RealGlSink>();
            auto table = std::make_unique<DeviceTable>();
            TextureSlots textures = BuildTextures(*gl);
            uint16_t counter = 0;
            const bool loaded = SceneLoader(p.link, *gl, *table, textures, [](uint16_t) {
                                }).LoadDevices(true, counter);
            BuildDisplayLists(*gl, ViewState{}, *table);
            // One frame of the whole scene, as the view draws it once the scene stands: the
            // driver keeps what drawing needs beside what the lists and textures hold.
            glCallList(scenelist::scene);
            glFinish();
            devices = table->count();
            resident = megabytesOf("VmRSS");
            table.reset();
            for (uint32_t texture : textures)
                gl->deleteTexture(texture);
            gl.reset();
            return loaded ? 1 : 0;
        });
    state.counters["scene_devices"] = devices;
    state.counters["resident_MB"] = resident;
    state.counters["resident_before_scene_MB"] = before;
    state.counters["peak_resident_MB"] = megabytesOf("VmHWM");
    state.counters["goal_resident_MB"] = goalResidentMegabytes;
    state.counters["goal_s"] = goalBuildSeconds;
}

// The scene first, so that its memory is the view's and not what the poll left behind.
BENCHMARK(BM_BuildScene)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", smallestRepetition)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StatusPoll)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ComputeStatistics("min", smallestRepetition)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (!glContext().ready) {
        std::fprintf(stderr,
                     "view3d_bench: no OpenGL context can be made on this display "
                     "(platform %s); no figure is printed. Run it through scripts/bench, "
                     "which starts it under xvfb-run with QT_QPA_PLATFORM=xcb.\n",
                     qPrintable(QGuiApplication::platformName()));
        return 2;
    }
    return runBenchmarks(argc, argv);
}
