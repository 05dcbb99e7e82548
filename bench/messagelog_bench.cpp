// Following the message log with mode Next, against the fastest way to read the same file: one
// 32-byte pread per record. The log reader should keep at least half that rate on a warm cache.
// Also the cost of one idle poll at the end of the newest file when a year of hourly files lies
// in the folder: readers poll about ten times a second while nothing new arrives.
#include "bench/plainread.h"
#include "bench/sidebyside.h"
#include "platform/zvpath.h"
#include "shared/model/canmsg20.h"
#include "shared/model/logfilename.h"
#include "shared/model/zvcan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

namespace {

constexpr int recordCount = 100'000;
// One hour of the log, written once for all runs.
struct LogFixture {
    QTemporaryDir dir;
    QString dataDir;
    QString logPath;
    ZvDateTime hour = 0;

    LogFixture() {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        dataDir = zvpath::folder(dir.path());
        hour = *encodeDateTime({2015, 3, 3, 14, 0, 0, 0});
        QDir().mkpath(zvpath::join(dataDir, canDataFolderName()));
        logPath = zvpath::join(zvpath::join(dataDir, canDataFolderName()), canLogFileName(hour));
        std::vector<canmsg20> records(recordCount);
        for (int i = 0; i < recordCount; ++i) {
            canmsg20& m = records[static_cast<size_t>(i)];
            m = canmsg20{};
            m.position = makeCanPosition(static_cast<uint32_t>(i * sizeof(canmsg20)), i % 16);
            m.zone = 1;
            m.command = 2;
            m.kind = canKindNormal;
            m.time = hour + (i * 30.0) / msecsPerDay;
        }
        QFile file(logPath);
        const auto bytes = static_cast<qint64>(records.size() * sizeof(canmsg20));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(records.data()), bytes) != bytes)
            throw std::runtime_error("cannot write the log file");
    }
};

LogFixture& fixture() {
    static LogFixture f;
    return f;
}

int logPass(const LogFixture& f) {
    TZVCAN can;
    can.init(f.dataDir, 0);
    canmsg20 m;
    int count = 0;
    if (can.readcan(m, CanReadMode::AtOffset, 0, f.hour) == ZvResult::Done)
        ++count;
    while (can.readcan(m, CanReadMode::Next) == ZvResult::Done)
        ++count;
    can.shutdown();
    return count;
}

void BM_MessageLogNext(benchmark::State& state) {
    const LogFixture& f = fixture();
    plainPass<canmsg20>(f.logPath); // warm the cache
    runSideBySide(
        state, "records", "plain", recordCount, [&] { return plainPass<canmsg20>(f.logPath); },
        [&] { return logPass(f); });
}

constexpr int idleFileCount = 9'000;

// A year of hourly files, all empty but the newest, which holds one record.
struct IdleFixture {
    QTemporaryDir dir;
    QString dataDir;
    ZvDateTime newest = 0;

    IdleFixture() {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        dataDir = zvpath::folder(dir.path());
        const QString folder = zvpath::join(dataDir, canDataFolderName());
        QDir().mkpath(folder);
        const ZvDateTime first = *encodeDateTime({2015, 1, 1, 0, 0, 0, 0});
        for (int i = 0; i < idleFileCount; ++i) {
            newest = first + i / 24.0;
            QFile file(zvpath::join(folder, canLogFileName(newest)));
            if (!file.open(QIODevice::WriteOnly))
                throw std::runtime_error("cannot write a log file");
        }
        canmsg20 m{};
        m.position = makeCanPosition(0, 0);
        m.zone = 1;
        m.command = 2;
        m.kind = canKindNormal;
        m.time = newest + 1.0 / (24 * 60);
        QFile file(zvpath::join(folder, canLogFileName(newest)));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(&m), sizeof m) != qint64(sizeof m))
            throw std::runtime_error("cannot write the newest log file");
    }
};

void BM_MessageLogIdlePoll(benchmark::State& state) {
    static IdleFixture f;
    TZVCAN can;
    can.init(f.dataDir, 0);
    canmsg20 m;
    if (can.readcan(m, CanReadMode::AtOffset, 0, f.newest) != ZvResult::Done) {
        state.SkipWithError("the newest record cannot be read");
        return;
    }
    for (auto _ : state)
        if (can.readcan(m, CanReadMode::Next) != ZvResult::NoMore)
            state.SkipWithError("an idle poll found something");
    can.shutdown();
}

} // namespace

BENCHMARK(BM_MessageLogNext)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessageLogIdlePoll)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
