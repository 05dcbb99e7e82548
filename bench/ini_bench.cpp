// Opening the setup file, the largest ini file of a plant (about 220,000 lines, 5 MB), against
// reading the same file's bytes in one go; and the memory the opened document holds for each byte
// of the file. Programs open it at start and on every reload, so both decide how long a start
// takes on a plant PC. Key lookups in the opened file are measured too: they must stay indexed.
#include "bench/sidebyside.h"
#include "platform/zvpath.h"
#include "shared/services/inidocument.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdexcept>
#include <vector>

namespace {

constexpr int sectionCount = 10'500;

// One device section as the setup editor writes it: 20 entries, some of them with texts in the
// plant's language.
QByteArray deviceSection(int device) {
    const QByteArray n = QByteArray::number(device);
    QByteArray s = "[Device " + n + "]\r\n";
    s += "Bezeichnung=Station " + n + " Lager Süd, Halle " + QByteArray::number(device % 9) +
         ", Ebene " + QByteArray::number(device % 3) + "\r\n";
    s += "Geraetetyp=" + QByteArray::number(device % 7) + "\r\n";
    s += "Zone=" + QByteArray::number(device % 12 + 1) + "\r\n";
    s += "Adresse=0x" + QByteArray::number(device * 16 + 3, 16).toUpper().rightJustified(8, '0') +
         "\r\n";
    s += "Linie=" + QByteArray::number(device % 4) + "\r\n";
    s += "PositionX=" + QByteArray::number(device * 37 % 5000) + "\r\n";
    s += "PositionY=" + QByteArray::number(device * 53 % 3000) + "\r\n";
    s += "PositionZ=" + QByteArray::number(device % 9 * 250) + "\r\n";
    s += "Richtung=" + QByteArray::number(device % 4 * 90) + "\r\n";
    s += "Aktiv=True\r\n";
    s += "Kostenstelle=KST-4711-0815-" + n + "\r\n";
    s += "Bemerkung=Weiche vor der Übergabe an Linie 2, Rohrgröße 110 mm, geprüft\r\n";
    s += "Nachbar1=Device " + QByteArray::number(device + 1) + " (Weiche)\r\n";
    s += "Nachbar2=Device " + QByteArray::number(device + 2) + " (Empfang)\r\n";
    s += "Priorität=" + QByteArray::number(device % 3) + "\r\n";
    s += "Gebläse=" + QByteArray::number(device % 2) + "\r\n";
    s += "Wartezeit=1500\r\n";
    s += "Farbe=$00FF" + QByteArray::number(device % 256, 16).rightJustified(2, '0') + "\r\n";
    s += "Gruppe=中央 " + QByteArray::number(device % 40) + " Verteiler\r\n";
    s += "Geaendert=45123.5" + QByteArray::number(device % 1000) + ";Admin\r\n";
    return s;
}

struct SetupFixture {
    QTemporaryDir dir;
    QString path;
    qint64 size = 0;
    int lines = 0;

    SetupFixture() {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        path = zvpath::join(dir.path(), QStringLiteral("ZV2XSystemSetup.zvw"));
        QByteArray content;
        for (int device = 0; device < sectionCount; ++device)
            content += deviceSection(device);
        content += "[FormatCheck]\r\nTestString=TestString-äöüß-中国\r\n";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            throw std::runtime_error("cannot write the setup file");
        size = content.size();
        lines = static_cast<int>(content.count('\n'));
    }
};

const SetupFixture& fixture() {
    static const SetupFixture f;
    return f;
}

// The baseline: the file's bytes in memory, nothing else.
qint64 plainRead(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().size();
}

// Bytes the allocator hands out, small blocks and mapped large ones alike.
size_t bytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_PlainRead(benchmark::State& state) {
    const SetupFixture& f = fixture();
    for (auto _ : state) {
        if (plainRead(f.path) != f.size)
            state.SkipWithError("the file was not read whole");
    }
    state.SetBytesProcessed(state.iterations() * f.size);
}

void BM_IniOpen(benchmark::State& state) {
    const SetupFixture& f = fixture();
    plainRead(f.path); // warm the cache
    runSideBySide(
        state, "lines", "plain_read", f.lines,
        [&]() -> int64_t { return plainRead(f.path) == f.size ? f.lines : -1; },
        [&]() -> int64_t {
            IniDocument ini;
            return ini.open(f.path) ? ini.lineCount() : -1;
        });
    const size_t before = bytesInUse();
    size_t held = 0;
    {
        IniDocument ini;
        ini.open(f.path);
        held = bytesInUse() - before;
    }
    state.counters["file_bytes"] = static_cast<double>(f.size);
    state.counters["bytes_per_file_byte"] = static_cast<double>(held) / static_cast<double>(f.size);
}

std::vector<QString> sectionNames() {
    std::vector<QString> sections;
    for (int device = 0; device < sectionCount; ++device)
        sections.push_back(QStringLiteral("Device %1").arg(device));
    return sections;
}

// One readValue of an existing key in a random section of the opened file. Also the memory held
// once every section has been looked up, which builds the key index of each.
void BM_IniReadValue(benchmark::State& state) {
    const SetupFixture& f = fixture();
    const std::vector<QString> sections = sectionNames();
    const QString key = QStringLiteral("Geaendert");
    QString value;
    const size_t before = bytesInUse();
    IniDocument ini;
    if (!ini.open(f.path)) {
        state.SkipWithError("cannot open the setup file");
        return;
    }
    for (const QString& section : sections)
        ini.readValue(section, key, value);
    const size_t held = bytesInUse() - before;
    uint32_t device = 1;
    for (auto _ : state) {
        device = device * 1'103'515'245u + 12'345u;
        if (!ini.readValue(sections[device % sectionCount], key, value))
            state.SkipWithError("a key was not found");
    }
    state.counters["bytes_per_file_byte_all_indexed"] =
        static_cast<double>(held) / static_cast<double>(f.size);
}

// One writeValue that replaces an existing entry in a random section.
void BM_IniWriteValue(benchmark::State& state) {
    const SetupFixture& f = fixture();
    const std::vector<QString> sections = sectionNames();
    IniDocument ini;
    if (!ini.open(f.path)) {
        state.SkipWithError("cannot open the setup file");
        return;
    }
    const QString key = QStringLiteral("PositionX");
    uint32_t device = 1;
    for (auto _ : state) {
        device = device * 1'103'515'245u + 12'345u;
        if (!ini.writeInteger(sections[device % sectionCount], key, static_cast<int>(device >> 16)))
            state.SkipWithError("a key was not written");
    }
    state.counters["lines"] = ini.lineCount();
}

} // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniOpen)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniReadValue)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_IniWriteValue)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
