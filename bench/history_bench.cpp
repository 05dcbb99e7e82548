// Appending transports with their TAN chains, reading the history in order, and building the TAN
// index of a large history, each against one 108-byte pread per record of the same file.
#include "bench/plainread.h"
#include "platform/zvpath.h"
#include "shared/model/transport.h"
#include "shared/model/zvfahrt.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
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

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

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

void reportRatio(benchmark::State& state, int64_t records, Seconds measured, Seconds plain) {
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(records) / measured.count());
    state.counters["plain_records_per_second"] =
        benchmark::Counter(static_cast<double>(records) / plain.count());
    state.counters["ratio_vs_plain_read"] = plain.count() / measured.count();
}

void BM_HistoryAppend(benchmark::State& state) {
    Seconds plainTime{0};
    Seconds appendTime{0};
    int64_t records = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString path = zvpath::join(dir.path(), historyFileName());
        const auto t0 = Clock::now();
        const int appended = appendPass(path);
        const auto t1 = Clock::now();
        const int plain = plainPass<transport>(path);
        const auto t2 = Clock::now();
        if (appended != recordCount || plain != recordCount)
            state.SkipWithError("not every record was appended");
        appendTime += t1 - t0;
        plainTime += t2 - t1;
        records += appended;
        state.SetIterationTime(Seconds(t1 - t0).count());
    }
    reportRatio(state, records, appendTime, plainTime);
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
    Seconds plainTime{0};
    Seconds readTime{0};
    int64_t records = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const int plain = plainPass<transport>(path);
        const auto t1 = Clock::now();
        const int read = readPass(history);
        const auto t2 = Clock::now();
        if (plain != recordCount || read != recordCount)
            state.SkipWithError("not every record was read");
        plainTime += t1 - t0;
        readTime += t2 - t1;
        records += read;
        state.SetIterationTime(Seconds(t2 - t1).count());
    }
    reportRatio(state, records, readTime, plainTime);
}

void BM_HistoryIndexBuild(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = zvpath::join(dir.path(), historyFileName());
    if (!writeLargeHistory(path)) {
        state.SkipWithError("cannot build the history");
        return;
    }
    Seconds plainTime{0};
    Seconds buildTime{0};
    int64_t records = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const int plain = plainPass<transport>(path);
        const auto t1 = Clock::now();
        // init reads the whole file into the TAN index.
        TZVFahrt history;
        history.init(path);
        const auto t2 = Clock::now();
        transport last;
        if (plain != largeRecordCount ||
            history.readfahrt(last, FahrtReadMode::Last) != ZvResult::Done ||
            history.searchTANindex(Tan{last.tan}, HistoryOffset{0}) !=
                HistoryOffset{last.ownoffset})
            state.SkipWithError("the index was not built from the whole file");
        plainTime += t1 - t0;
        buildTime += t2 - t1;
        records += largeRecordCount;
        state.SetIterationTime(Seconds(t2 - t1).count());
    }
    reportRatio(state, records, buildTime, plainTime);
}

} // namespace

BENCHMARK(BM_HistoryAppend)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryReadNext)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryIndexBuild)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
