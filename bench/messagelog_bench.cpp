// Following the message log with mode Next, against the fastest way to read the same file: one
// 32-byte pread per record. The log reader should keep at least half that rate on a warm cache.
// Also the cost of one poll at the end of the newest file when a year of hourly files lies in the
// folder, against one 32-byte pread of that file: readers poll about ten times a second while
// nothing new arrives, and such an idle poll should cost at most twice that read, whatever the
// number of files. Within a second after a record a poll also looks for the next hour's file by
// its name, one system call more; that case is measured on its own.
#include "bench/plainread.h"
#include "bench/sidebyside.h"
#include "platform/zvpath.h"
#include "shared/link/linklogreader.h"
#include "shared/model/canmsg20.h"
#include "shared/model/logfilename.h"
#include "shared/model/zvcan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>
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

IdleFixture& idleFixture() {
    static IdleFixture f;
    return f;
}

constexpr int pollsPerPass = 10'000;

// The baseline of a poll: one plain 32-byte positional read of the newest file.
class PlainRead {
  public:
    explicit PlainRead(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {}
    ~PlainRead() { ::close(m_fd); }
    PlainRead(const PlainRead&) = delete;
    PlainRead& operator=(const PlainRead&) = delete;

    int pass() const {
        canmsg20 record;
        int count = 0;
        for (int i = 0; i < pollsPerPass; ++i)
            if (::pread(m_fd, &record, sizeof record, 0) == sizeof record)
                ++count;
        return count;
    }

  private:
    int m_fd;
};

template <typename Reader> int idlePass(Reader& reader) {
    canmsg20 m;
    int count = 0;
    for (int i = 0; i < pollsPerPass; ++i)
        if (reader.readcan(m, CanReadMode::Next) == ZvResult::NoMore)
            ++count;
    return count;
}

void initReader(TZVCAN& reader, const QString& dataDir) { reader.init(dataDir, 0); }
void initReader(LinkLogReader& reader, const QString& dataDir) { reader.init(dataDir); }

// A reader at the end of the newest file that has had nothing for a few seconds and has looked
// at the folder since its last change as often as it wanted.
template <typename Reader> Reader& settledReader() {
    static Reader reader = [] {
        const IdleFixture& f = idleFixture();
        Reader r;
        initReader(r, f.dataDir);
        canmsg20 m;
        if (r.readcan(m, CanReadMode::AtOffset, 0, f.newest) != ZvResult::Done)
            throw std::runtime_error("the newest record cannot be read");
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
        while (std::chrono::steady_clock::now() < until) {
            r.readcan(m, CanReadMode::Next);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return r;
    }();
    return reader;
}

template <typename Reader> void idlePollSideBySide(benchmark::State& state) {
    const IdleFixture& f = idleFixture();
    const PlainRead plain(
        zvpath::join(zvpath::join(f.dataDir, canDataFolderName()), canLogFileName(f.newest)));
    Reader& reader = settledReader<Reader>();
    runSideBySide(
        state, "polls", "plain_read", pollsPerPass, [&] { return plain.pass(); },
        [&] { return idlePass(reader); });
}

void BM_MessageLogIdlePoll(benchmark::State& state) { idlePollSideBySide<TZVCAN>(state); }

void BM_LinkLogIdlePoll(benchmark::State& state) { idlePollSideBySide<LinkLogReader>(state); }

// Polls that follow a record at once: the reader also asks whether the next hour's file exists.
void BM_MessageLogPollRightAfterARecord(benchmark::State& state) {
    const IdleFixture& f = idleFixture();
    const PlainRead plain(
        zvpath::join(zvpath::join(f.dataDir, canDataFolderName()), canLogFileName(f.newest)));
    TZVCAN can;
    can.init(f.dataDir, 0);
    runSideBySide(
        state, "polls", "plain_read", pollsPerPass, [&] { return plain.pass(); },
        [&] {
            canmsg20 m;
            if (can.readcan(m, CanReadMode::AtOffset, 0, f.newest) != ZvResult::Done)
                return 0;
            return idlePass(can);
        });
    can.shutdown();
}

} // namespace

BENCHMARK(BM_MessageLogNext)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessageLogIdlePoll)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkLogIdlePoll)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessageLogPollRightAfterARecord)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
