// The station panel's scan pass: a history copy of 100,000 transports of which 1% concern the
// panel's own station, read from its first record as the first pass after start-up does
// (classify every record, follow the TAN chain of each own one, fill and order both rings),
// beside a plain read of the same file in blocks of the size the pass reads (one pread per block,
// nothing decoded) in the same run. The goal is a pass under 100 ms: the panel pulls a pass every
// 0.5 to 2 seconds.
#include "apps/panel/panelscan.h"
#include "bench/sidebyside.h"
#include "platform/zvpath.h"
#include "shared/model/historyblockreader.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

constexpr int transports = 100'000;
// Every hundredth record is one of the own station's; they come in pairs of one TAN (a step
// that ended without arrival, then its repetition that arrived), so that the chain filter reads
// the previous and the next record of each.
constexpr int ownEvery = 100;
constexpr uint32_t ownStation = 0x0105;
constexpr uint32_t otherStation = 0x0207;
constexpr ZvDateTime firstTime = 46000.0;

// The zero record and the transports; records are numbered by their position in the file.
std::vector<transport> history() {
    std::vector<transport> records(transports + 1);
    for (int n = 1; n <= transports; ++n) {
        transport& t = records[n];
        t.ownoffset = static_cast<uint32_t>(n * sizeof(transport));
        t.tan = static_cast<uint32_t>(0x10000 + n);
        t.starttime = firstTime + n / 86'400.0;
        t.endtime = t.starttime + 0.001;
        t.error = transportNoError;
        t.kind = 17;
        t.flags = transportFlagClosed | transportFlagArrivalMail | transportFlagNoConfirm;
        t.dest[0] = 0x0300 + n % 40;
        t.dest[1] = t.dest[2] = t.dest[3] = 0x0400 + n % 50;
        t.prevlink = t.ownoffset;
    }
    for (int n = ownEvery; n + 1 <= transports; n += 2 * ownEvery) {
        transport& first = records[n];
        transport& again = records[n + 1];
        // Pairs sent by the own station alternate with pairs sent to it.
        const bool sent = (n / (2 * ownEvery)) % 2 == 0;
        for (transport* t : {&first, &again}) {
            t->dest[0] = sent ? ownStation : otherStation;
            t->dest[1] = t->dest[2] = t->dest[3] = sent ? otherStation : ownStation;
        }
        first.flags = transportFlagClosed | transportFlagNotArrived;
        again.tan = first.tan;
        again.prevlink = first.ownoffset;
        first.nextlink = again.ownoffset;
        // Every tenth pair is still running, so the ordering has work to do.
        again.flags = (n / ownEvery) % 10 == 1 ? 0 : transportFlagClosed | transportFlagArrivalMail;
    }
    return records;
}

bool writeHistory(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::vector<transport> records = history();
    const auto bytes = static_cast<qint64>(records.size() * sizeof(transport));
    return file.write(reinterpret_cast<const char*>(records.data()), bytes) == bytes;
}

// The whole file in blocks of the pass's size; the records it holds.
int64_t plainBlockPass(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    std::vector<transport> block(HistoryBlockReader::defaultBlockRecords);
    const auto bytes = block.size() * sizeof(transport);
    int64_t count = 0;
    off_t pos = 0;
    for (ssize_t got; (got = ::pread(fd, block.data(), bytes, pos)) > 0; pos += got)
        count += got / static_cast<ssize_t>(sizeof(transport));
    ::close(fd);
    return count;
}

void BM_PanelScanPass(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = zvpath::join(dir.path(), QStringLiteral("JobHist20_copy.zvw"));
    if (!writeHistory(path)) {
        state.SkipWithError("cannot build the history copy");
        return;
    }
    PanelOptions options;
    options.destinations = {static_cast<int32_t>(ownStation)};
    options.autoconfirm = true;
    const ZvDateTime now = firstTime + 2.0;
    constexpr int64_t records = transports + 1;
    int held = 0;
    runSideBySide(
        state, "records", "plain_blocks", records, [&] { return plainBlockPass(path); },
        [&] {
            // A panel that has just started: its first pass reads from the zero record on.
            const auto scan = std::make_unique<PanelScan>(path);
            scan->pass(options, now);
            held = scan->ring(0).count() + scan->ring(1).count();
            return static_cast<int64_t>(scan->lastread());
        });
    state.counters["held_in_rings"] = held;
}

} // namespace

BENCHMARK(BM_PanelScanPass)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
