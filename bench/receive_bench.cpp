// The gateway's receive path over text as serial reads deliver it: the line splitter cuts lines,
// the arrival time is read for each read as the receive path stamps its lines, and the decoder
// turns each line into a telegram record. The text is plant traffic as the controls send it:
// normal telegrams of every length, extended ones of every kind, a LF behind some CRs, most lines
// whole in one read and some cut across two. The floor it is held against is a memchr scan for
// the CRs of the same reads, which any line-based reader must do at least.
// Goal: two million lines a second on one core, far above what sixteen lines at 38400 baud can
// bring, so that a backlog after a stall is worked off at once. Printed: min and median over the
// repetitions.
#include "apps/gateway/lineformat.h"
#include "apps/gateway/linesplitter.h"
#include "bench/benchmarkmain.h"
#include "bench/sidebyside.h"
#include "shared/model/zvclock.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int lineCount = 100'000;
constexpr double goalLinesPerSecond = 2'000'000;

// One telegram as a control sends it, drawn from the kinds and lengths of plant traffic: seven in
// ten normal, the rest extended block data (with a receiver, to all) and extended telegrams that
// carry their zone.
canmsg20 plantTelegram(std::minstd_rand& draw) {
    auto upTo = [&draw](int most) { return static_cast<int>(draw() % unsigned(most + 1)); };
    std::vector<uint8_t> data;
    auto fill = [&](int count) {
        for (int k = 0; k < count; ++k)
            data.push_back(static_cast<uint8_t>(draw()));
    };
    const auto sender = static_cast<uint8_t>(1 + upTo(200));
    const auto command = static_cast<uint8_t>(upTo(255));
    switch (upTo(9)) {
    case 0:
        fill(1 + upTo(8));
        return maketelegram(0, sender, 0, command, data, canKindBlockDataWithReceiver,
                            canFlagExtended);
    case 1:
        fill(1 + upTo(7));
        return maketelegram(0, sender, 255, command, data, canKindBlockDataToAll, canFlagExtended);
    case 2:
        fill(upTo(7));
        return maketelegram(static_cast<uint8_t>(1 + upTo(15)), sender, 0, command, data,
                            static_cast<uint8_t>(6 + upTo(1)), canFlagExtended);
    default:
        fill(upTo(8));
        return maketelegram(0, sender, 0, command, data);
    }
}

// The reads of one port: each holds one line, every eighth line is cut across two reads, and
// every sixteenth CR has a LF behind it.
std::vector<QByteArray> plantReads() {
    std::minstd_rand draw(38);
    std::vector<QByteArray> reads;
    for (int i = 0; i < lineCount; ++i) {
        QByteArray line = buildline(plantTelegram(draw), 0);
        if (i % 16 == 15)
            line.append('\n');
        if (i % 8 == 7) {
            reads.push_back(line.first(line.size() / 2));
            reads.push_back(line.sliced(line.size() / 2));
        } else {
            reads.push_back(line);
        }
    }
    return reads;
}

const std::vector<QByteArray>& reads() {
    static const std::vector<QByteArray> r = plantReads();
    return r;
}

int memchrLines(const std::vector<QByteArray>& all) {
    int count = 0;
    for (const QByteArray& read : all) {
        const char* p = read.constData();
        const char* const end = p + read.size();
        while (const void* cr = std::memchr(p, '\r', static_cast<size_t>(end - p))) {
            ++count;
            p = static_cast<const char*>(cr) + 1;
        }
    }
    return count;
}

int receiveLines(const std::vector<QByteArray>& all, uint64_t& check) {
    LineSplitter splitter;
    int count = 0;
    for (const QByteArray& read : all) {
        const ZvDateTime arrival = zvclock::now();
        splitter.feed(read, [&](QByteArrayView line, bool lineError) {
            const canmsg20 m = decodeReceivedLine(line, lineError, 1, arrival);
            check += m.command + m.data[0] + static_cast<uint64_t>(m.time);
            ++count;
        });
    }
    return count;
}

void BM_ReceivePath(benchmark::State& state) {
    const std::vector<QByteArray>& all = reads();
    if (memchrLines(all) != lineCount) {
        state.SkipWithError("the mix does not hold the lines it should");
        return;
    }
    uint64_t check = 0;
    runSideBySide(
        state, "lines", "memchr", lineCount, [&] { return memchrLines(all); },
        [&] { return receiveLines(all, check); });
    state.counters["goal_lines_per_second"] = goalLinesPerSecond;
    benchmark::DoNotOptimize(check);
}

} // namespace

BENCHMARK(BM_ReceivePath)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ComputeStatistics("min", smallestRepetition)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
