#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// Every goal of these benchmarks is a ratio to a baseline that does the least the same work
// needs (a plain read, a memchr scan), so that the figure holds on a noisy machine: each
// iteration runs the baseline and the code under test back to back on the same data, and the
// benchmark reports both rates and the baseline's time over the subject's (1 = as fast as the
// baseline). The manual time is the subject's. The ratio of each iteration is kept too: the
// lowest and the median show how far one figure can be trusted on a busy machine.
//
// `baseline` and `subject` each return how many items they handled; an iteration in which either
// handled another number than `items` is an error, so that a fast but wrong pass never counts.
enum class Order { BaselineFirst, SubjectFirst };

template <typename Baseline, typename Subject>
void runSideBySide(benchmark::State& state, const std::string& unit,
                   const std::string& baselineName, int64_t items, Baseline baseline,
                   Subject subject, Order order = Order::BaselineFirst) {
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    Seconds baselineTime{0};
    Seconds subjectTime{0};
    int64_t done = 0;
    std::vector<double> ratios;
    auto timed = [](auto pass, Seconds& total) {
        const auto start = Clock::now();
        const int64_t count = pass();
        const Seconds took = Clock::now() - start;
        total += took;
        return std::pair{count, took};
    };
    for (auto _ : state) {
        std::pair<int64_t, Seconds> base;
        std::pair<int64_t, Seconds> measured;
        if (order == Order::BaselineFirst) {
            base = timed(baseline, baselineTime);
            measured = timed(subject, subjectTime);
        } else {
            measured = timed(subject, subjectTime);
            base = timed(baseline, baselineTime);
        }
        if (base.first != items || measured.first != items)
            state.SkipWithError(("not every one of the " + unit + " came through").c_str());
        done += measured.first;
        ratios.push_back(base.second.count() / measured.second.count());
        state.SetIterationTime(measured.second.count());
    }
    const auto rate = [&](Seconds time) {
        return benchmark::Counter(static_cast<double>(done) / time.count());
    };
    state.counters[unit + "_per_second"] = rate(subjectTime);
    state.counters[baselineName + "_" + unit + "_per_second"] = rate(baselineTime);
    state.counters["ratio_vs_" + baselineName] = baselineTime.count() / subjectTime.count();
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        state.counters["ratio_min"] = ratios.front();
        state.counters["ratio_median"] = ratios[ratios.size() / 2];
    }
}
