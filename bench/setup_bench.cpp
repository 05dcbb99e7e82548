// What every program pays at start and on each reload of the setup: TSetup::loadsetup of a full
// plant, and the walk through the device index that reads every listed node with its 3D record
// (the 3D view and the setup editor's device cache), each against a plain read of the same file
// in the same run; and the memory the loaded tables and an opened setup file hold.
//
// The plant: 1,023 device sections listed in the index (as many as the device table takes),
// each with its 3D record, 4 central controls and 16 zones, and 1,024 users: about 225,000 lines.
#include "bench/sidebyside.h"
#include "shared/link/setupccrecords.h"
#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupgfxrecord.h"
#include "shared/link/setupindex.h"
#include "shared/link/setupuserrecord.h"
#include "shared/link/systemsetupfile.h"
#include "shared/link/zvsetup.h"
#include "shared/model/deviceid.h"
#include "shared/services/language.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <malloc.h>
#include <memory>
#include <stdexcept>

namespace {

using namespace setupfile;

constexpr int deviceCount = 1023;
constexpr int zoneCount = 16;
constexpr int ccCount = 4;

template <typename Record> Record filled(uint8_t fill) {
    Record record;
    std::memset(&record, fill, sizeof record);
    return record;
}

zvdevice plantDevice(int n) {
    auto d = filled<zvdevice>(255);
    const int zone = n % zoneCount + 1;
    d.cc = static_cast<uint8_t>(zone % ccCount);
    d.devnr = makeDeviceId(static_cast<uint8_t>(zone), static_cast<uint8_t>(n / zoneCount + 1));
    d.typ = static_cast<uint8_t>(20 + n % 10);
    d.devbefore = static_cast<uint8_t>(n / zoneCount);
    d.dir = static_cast<uint8_t>(n % 4);
    d.dist = static_cast<uint16_t>(100 + n);
    d.sendfast = 1;
    d.recfast = 0;
    // Stations keep short-dial keys and motor parameters, so these keys are in the file too.
    for (int k = 0; k < 10; ++k)
        d.kurzwahl[k] = 0x100000 + n * 10 + k;
    for (auto& motor : d.motpar)
        std::memset(motor, n % 200, sizeof motor);
    d.version = 0x02130101;
    return d;
}

gfxdata plantGfx(int n) {
    auto g = filled<gfxdata>(0);
    g.exist3d = 1;
    g.pos3dx = n % 100 * 10;
    g.pos3dy = n / 100 * 10;
    g.pos3dz = n % 7 * 30;
    for (int w = 0; w < 16; ++w)
        g.wp[w] = {w * 5, n % 50, -w};
    g.groessex = g.groessey = g.groessez = 8;
    g.tagposx = -5;
    g.gfxfarbe = 0x00336699;
    const QString name = QStringLiteral("Station %1 Haus Süd").arg(n);
    std::memcpy(g.gfxname, name.utf16(), sizeof(char16_t) * name.size());
    return g;
}

user plantUser(int n) {
    user u = defaultuser(static_cast<uint16_t>(n));
    u.valid = true;
    u.aktiv = true;
    u.dest = 0x1000 + n;
    u.dev = plantDevice(n % deviceCount).devnr;
    u.cc = 1;
    u.name = QStringLiteral("Abteilung %1, Ebene %2").arg(n).arg(n % 9).toStdU16String();
    u.phone = u"+49 30 5550 1234";
    u.email = QStringLiteral("station%1@klinikum.example").arg(n).toStdU16String();
    u.access = static_cast<uint16_t>(n);
    return u;
}

struct PlantFixture {
    QTemporaryDir dir;
    QString folder;
    QString path;
    qint64 size = 0;
    int lines = 0;

    PlantFixture() {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        folder = dir.path();
        SystemSetupFile file(folder);
        file.opensetup();
        IniDocument& setup = file.document();
        writesetupversion(setup);
        for (int cc = 0; cc < ccCount; ++cc) {
            auto record = filled<zvCC>(255);
            record.cc = static_cast<uint8_t>(cc);
            writecc(setup, record);
        }
        for (int zone = 1; zone <= zoneCount; ++zone) {
            auto record = filled<zvZone>(255);
            record.cc = static_cast<uint8_t>(zone % ccCount);
            record.zone = static_cast<uint8_t>(zone);
            writezone(setup, record);
            writegfx(setup, sectionname(record.cc, record.zone, zoneHeadAddress), plantGfx(zone));
        }
        for (int n = 0; n < deviceCount; ++n) {
            const zvdevice d = plantDevice(n);
            const QString section = sectionname(d.cc, deviceZone(d.devnr), deviceAddress(d.devnr));
            writedevindex(setup, section, n + 1);
            writedevice(setup, d);
            writegfx(setup, section, plantGfx(n));
        }
        for (int n = 0; n < userCount; ++n)
            writeuser(setup, plantUser(n));
        if (!file.savesetup())
            throw std::runtime_error(file.lasterror().toStdString());
        path = file.path();
        QFile written(path);
        if (!written.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the setup file back");
        const QByteArray bytes = written.readAll();
        size = bytes.size();
        lines = static_cast<int>(bytes.count('\n'));
    }
};

const PlantFixture& fixture() {
    static const PlantFixture f;
    return f;
}

// The baseline: the file's bytes in memory and its lines counted.
int64_t plainRead(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().count('\n');
}

// Bytes the allocator hands out, small blocks and mapped large ones alike.
size_t bytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

bool wholePlant(const TSetup& setup) {
    if (setup.usercount() != userCount)
        return false;
    zvdevice d;
    return setup.getdevice(plantDevice(0).devnr, d) &&
           setup.getdevice(plantDevice(deviceCount - 1).devnr, d) &&
           d.dist == plantDevice(deviceCount - 1).dist;
}

void BM_LoadSetup(benchmark::State& state) {
    const PlantFixture& f = fixture();
    TSetup setup(f.folder, TLanguage::instance());
    runSideBySide(
        state, "lines", "plain_read", f.lines, [&] { return plainRead(f.path); },
        [&] {
            setup.loadsetup();
            return wholePlant(setup) ? f.lines : 0;
        });

    const size_t before = bytesInUse();
    size_t held = 0;
    {
        auto loaded = std::make_unique<TSetup>(f.folder, TLanguage::instance());
        loaded->loadsetup();
        held = bytesInUse() - before;
    }
    state.counters["file_lines"] = f.lines;
    state.counters["file_bytes"] = static_cast<double>(f.size);
    state.counters["tsetup_held_bytes"] = static_cast<double>(held);
}

// Opening the file and reading every node of its index with the 3D record.
int64_t walkIndex(const QString& folder, int64_t lines) {
    SystemSetupFile file(folder);
    if (file.opensetup() != SetupFileState::Loaded)
        return 0;
    const IniDocument& setup = file.document();
    int found = 0;
    const int count = devindexcount(setup);
    for (int n = 1; n < count; ++n) {
        const QString section = readdevindex(setup, n);
        if (readsectiontyp(setup, section) <= 10)
            continue;
        const zvdevice d = readdevice(setup, section);
        const gfxdata g = readgfx(setup, section);
        found += d.devnr != 65535 && g.exist3d ? 1 : 0;
    }
    return found == deviceCount ? lines : 0;
}

void BM_DeviceIndex(benchmark::State& state) {
    const PlantFixture& f = fixture();
    runSideBySide(
        state, "lines", "plain_read", f.lines, [&] { return plainRead(f.path); },
        [&] { return walkIndex(f.folder, f.lines); });

    const size_t before = bytesInUse();
    size_t held = 0;
    {
        SystemSetupFile file(f.folder);
        file.opensetup();
        held = bytesInUse() - before;
    }
    state.counters["file_bytes"] = static_cast<double>(f.size);
    state.counters["opened_file_held_bytes"] = static_cast<double>(held);
}

} // namespace

BENCHMARK(BM_LoadSetup)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceIndex)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
