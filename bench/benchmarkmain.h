#pragma once

#include <benchmark/benchmark.h>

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
