// The suite's clock, which every reader and writer asks once per record, against reading the
// system clock alone (the baseline; the goal is under 100 ns a call) and against the conversion
// the programs made before, which asks the zone at every call. Plant PCs run without TZ, where
// the C library looks at the zone file at every such conversion, so TZ is unset here too.
#include "bench/benchmarkmain.h"
#include "shared/model/zvclock.h"
#include "shared/model/zvdatetime.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

void readSystemClock() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    benchmark::DoNotOptimize(now);
}

// The baseline once more inside each benchmark's own run, so that every line carries it.
double baselineNsPerCall() {
    static const double ns = [] {
        constexpr int calls = 1'000'000;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            readSystemClock();
        const std::chrono::duration<double, std::nano> spent =
            std::chrono::steady_clock::now() - start;
        return spent.count() / calls;
    }();
    return ns;
}

void reportBaseline(benchmark::State& state) {
    state.counters["clock_gettime_ns"] =
        benchmark::Counter(baselineNsPerCall(), benchmark::Counter::kAvgThreads);
}

void BM_ClockGettime(benchmark::State& state) {
    for (auto _ : state)
        readSystemClock();
    reportBaseline(state);
}

void BM_ZvClockNow(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(zvclock::now());
    reportBaseline(state);
}

void BM_ZoneAskedEveryCall(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(fromQDateTime(QDateTime::currentDateTime()));
    reportBaseline(state);
}

} // namespace

BENCHMARK(BM_ClockGettime)->Threads(1)->Threads(4);
BENCHMARK(BM_ZvClockNow)->Threads(1)->Threads(4);
BENCHMARK(BM_ZoneAskedEveryCall)->Threads(1)->Threads(4);

int main(int argc, char** argv) {
    qunsetenv("TZ");
    tzset();
    baselineNsPerCall();
    return runBenchmarks(argc, argv);
}
