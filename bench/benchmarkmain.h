#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// What BENCHMARK_MAIN runs, for a benchmark program that must prepare the process first (a Qt
// application, the time zone): reads the benchmark options, runs the benchmarks they choose and
// gives the exit code.
inline int runBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The smallest of a benchmark's repetitions, reported as the statistic "min" beside the mean and
// median: on a shared, noisy machine the least disturbed run.
inline double smallestRepetition(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}
