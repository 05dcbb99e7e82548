// The message-log monitor's page engine on an hour file of 1,000,000 telegrams, of which zone 7
// carries 1%, every one of them different from the one before: a page of 59 runs filtered to
// zone 7 reads about 6,000 records one at a time through the plant link's reader. It is measured
// beside a plain sequential read of as many records from the same place, in the same run; the
// page should take under 100 ms and keep at least half the plain read's rate. A SeekTime in that
// file should need at most 23 reads (first, last and a bisection of 2^20 records).
#include "apps/monitor/msgtable.h"
#include "apps/monitor/msgtablesource.h"
#include "apps/monitor/pageengine.h"
#include "bench/sidebyside.h"
#include "platform/zvpath.h"
#include "shared/link/linklogreader.h"
#include "shared/model/logfilename.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

constexpr int recordCount = 1'000'000;
constexpr int zoneShare = 100; // one telegram in a hundred is zone 7's
constexpr uint8_t shownZone = 7;
constexpr int pageRows = 60; // the header and 59 runs

struct HourFixture {
    QTemporaryDir dir;
    QString dataDir;
    QString logPath;
    ZvDateTime hour = 0;
    std::vector<ZvDateTime> times;
    MsgTable table;

    HourFixture() {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        dataDir = zvpath::folder(dir.path());
        hour = *encodeDateTime({2015, 3, 3, 14, 0, 0, 0});
        const QString folder = zvpath::join(dataDir, canDataFolderName());
        QDir().mkpath(folder);
        logPath = zvpath::join(folder, canLogFileName(hour));
        std::vector<canmsg20> records(recordCount);
        times.resize(recordCount);
        for (int i = 0; i < recordCount; ++i) {
            canmsg20& m = records[static_cast<size_t>(i)];
            m = canmsg20{};
            m.position = makeCanPosition(static_cast<uint32_t>(i * sizeof(canmsg20)), i % 16);
            const bool shown = i % zoneShare == 0;
            m.zone = shown ? shownZone : 1;
            m.sender = 3;
            m.command = shown ? 71 : 55;
            m.kind = canKindNormal;
            m.length = 3;
            // Zone 7's telegrams count up, so no two in a row are equal.
            m.data[0] = static_cast<uint8_t>(i / zoneShare);
            m.data[1] = static_cast<uint8_t>(i / zoneShare >> 8);
            m.time = hour + (i * 3.6) / msecsPerDay;
            times[static_cast<size_t>(i)] = m.time;
        }
        QFile file(logPath);
        const auto bytes = static_cast<qint64>(records.size() * sizeof(canmsg20));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(records.data()), bytes) != bytes)
            throw std::runtime_error("cannot write the log file");
        // The decoding table the build places in the program folder.
        QFile source(QStringLiteral(ZELVA_MSGTABLE_SOURCE));
        if (!source.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the decoding table's source");
        const std::optional<MsgTable> parsed =
            parseMsgTableSource(QString::fromUtf8(source.readAll()));
        if (!parsed)
            throw std::runtime_error("the decoding table's source does not parse");
        table = *parsed;
    }
};

HourFixture& fixture() {
    static HourFixture f;
    return f;
}

// The baseline: one positional read per record, `count` records from byte `from` on.
int64_t plainRead(const QString& path, int64_t from, int64_t count) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    canmsg20 record;
    int64_t done = 0;
    for (off_t pos = from; done < count && ::pread(fd, &record, sizeof record, pos) ==
                                               static_cast<ssize_t>(sizeof record);
         pos += sizeof record)
        ++done;
    ::close(fd);
    return done;
}

void BM_MonitorPage(benchmark::State& state) {
    HourFixture& f = fixture();
    LinkLogReader reader;
    reader.init(f.dataDir);
    PageEngine engine(&reader, f.table);
    engine.setRowCount(pageRows);
    engine.setRefreshDelay(0);
    engine.zones().setChecked(shownZone, true);
    // A page from the middle of the hour.
    const PageAnchor anchor{makeCanPosition(500'000 * sizeof(canmsg20), 0), f.times[500'000]};
    const int64_t from =
        500'000 * int64_t(sizeof(canmsg20)) - zoneShare * int64_t(sizeof(canmsg20));
    const auto page = [&] {
        engine.resetReads();
        if (engine.ShowPage(anchor, true) != PageOutcome::Shown)
            return int64_t(0);
        return static_cast<int64_t>(engine.reads());
    };
    const int64_t reads = page();
    if (engine.rows().back().state != PageRowState::Filled) {
        state.SkipWithError("the page is not full");
        return;
    }
    plainRead(f.logPath, 0, recordCount); // warm the cache
    runSideBySide(
        state, "records", "plain", reads, [&] { return plainRead(f.logPath, from, reads); }, page);
    state.counters["reads_per_page"] = static_cast<double>(reads);
}

void BM_MonitorSeekTime(benchmark::State& state) {
    HourFixture& f = fixture();
    LinkLogReader reader;
    reader.init(f.dataDir);
    PageEngine engine(&reader, f.table);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(1, recordCount - 2);
    std::vector<ZvDateTime> targets;
    for (int i = 0; i < 1000; ++i) {
        const auto k = static_cast<size_t>(pick(random));
        // Between two records, so every seek bisects to the end.
        targets.push_back((f.times[k] + f.times[k + 1]) / 2);
    }
    uint64_t maxReads = 0;
    uint64_t reads = 0;
    int64_t seeks = 0;
    for (auto _ : state) {
        for (ZvDateTime target : targets) {
            canmsg20 record{};
            record.time = target;
            engine.resetReads();
            if (engine.SeekTime(record) != SeekOutcome::Found) {
                state.SkipWithError("a seek failed");
                return;
            }
            maxReads = std::max(maxReads, engine.reads());
            reads += engine.reads();
            ++seeks;
        }
    }
    state.counters["reads_max"] = static_cast<double>(maxReads);
    state.counters["reads_mean"] = static_cast<double>(reads) / static_cast<double>(seeks);
    state.counters["seeks_per_second"] =
        benchmark::Counter(static_cast<double>(seeks), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_MonitorPage)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonitorSeekTime)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
