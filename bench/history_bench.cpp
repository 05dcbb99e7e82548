// Appending transports with their TAN chains, reading the history in order, and building the TAN
// index of a large history, each against one 108-byte pread per record of the same file.
#include "bench/plainread.h"
#include "bench/sidebyside.h"
#include "platform/zvpath.h"
#include "shared/model/transport.h"
#include "shared/model/zvfahrt.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int recordCount = 20'000;
// Every TAN comes back twice, 500 appends later each time: always inside the index, never next
// to its previous record.
constexpr int tanSpacing = 500;
constexpr int stepsPerTan = 3;
// A history of some years on a busy plant.
constexpr int largeRecordCount = 1'000'000;

uint32_t tanOf(int i) {
    const int block = i / (tanSpacing * stepsPerTan);
    return static_cast<uint32_t>(1000 + block * tanSpacing + i % tanSpacing);
}

int appendPass(const QString& path) {
    TZVFahrt history;
    history.init(path);
    int count = 0;
    for (int i = 0; i < recordCount; ++i) {
        transport t{};
        t.tan = tanOf(i);
        t.starttime = 42000.0 + i / 86400.0;
        if (history.writefahrt(t) == ZvResult::Done)
            ++count;
    }
    history.shutdown();
    return count;
}

int readPass(TZVFahrt& history) {
    transport t;
    int count = 0;
    for (ZvResult r = history.readfahrt(t, FahrtReadMode::First); r == ZvResult::Done;
         r = history.readfahrt(t, FahrtReadMode::Next))
        ++count;
    return count;
}

// Writes the records directly, as appending a million of them one by one would take the bench's
// time; own offsets and TANs are those appendPass would give.
bool writeLargeHistory(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    constexpr int perWrite = 10'000;
    std::vector<transport> block(perWrite);
    for (int first = 0; first < largeRecordCount; first += perWrite) {
        for (int i = 0; i < perWrite; ++i) {
            block[i] = transport{};
            block[i].ownoffset = static_cast<uint32_t>((first + i) * sizeof(transport));
            block[i].tan = tanOf(first + i);
        }
        const auto bytes = static_cast<qint64>(block.size() * sizeof(transport));
        if (file.write(reinterpret_cast<const char*>(block.data()), bytes) != bytes)
            return false;
    }
    return true;
}

void BM_HistoryAppend(benchmark::State& state) {
    // Each pass appends to a history of its own; the plain read then reads what it wrote.
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    runSideBySide(
        state, "records", "plain", recordCount, [&] { return plainPass<transport>(path); },
        [&] {
            dir = std::make_unique<QTemporaryDir>();
            path = zvpath::join(dir->path(), historyFileName());
            return appendPass(path);
        },
        Order::SubjectFirst);
}

void BM_HistoryReadNext(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = zvpath::join(dir.path(), historyFileName());
    if (appendPass(path) != recordCount) {
        state.SkipWithError("cannot build the history");
        return;
    }
    // init reads the whole file once for the TAN index; that is not part of the pass.
    TZVFahrt history;
    history.init(path);
    runSideBySide(
        state, "records", "plain", recordCount, [&] { return plainPass<transport>(path); },
        [&] { return readPass(history); });
}

void BM_HistoryIndexBuild(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = zvpath::join(dir.path(), historyFileName());
    if (!writeLargeHistory(path)) {
        state.SkipWithError("cannot build the history");
        return;
    }
    runSideBySide(
        state, "records", "plain", largeRecordCount, [&] { return plainPass<transport>(path); },
        [&] {
            // init reads the whole file into the TAN index.
            TZVFahrt history;
            history.init(path);
            transport last;
            const bool whole = history.readfahrt(last, FahrtReadMode::Last) == ZvResult::Done &&
                               history.searchTANindex(Tan{last.tan}, HistoryOffset{0}) ==
                                   HistoryOffset{last.ownoffset};
            return whole ? largeRecordCount : 0;
        });
}

} // namespace

BENCHMARK(BM_HistoryAppend)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryReadNext)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryIndexBuild)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
