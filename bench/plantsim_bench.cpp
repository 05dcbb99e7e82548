// How fast the simulated plant plays a script that asks for line speed: 1,000 telegram steps on one
// line with no wait between them, read at the PC's end of the line as the gateway reads it. The
// figure is telegrams per second beside the most that 38,400 baud carries for lines of that length
// (ten bit times a character); goal: at least 95 % of that limit.
#include "tests/plantsim/plantsim.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int telegramCount = 1000;
// A transport start as a central control sends it, in the long form.
constexpr char step[] = "telegram 0 255 150 5 9 0 0x12 0 0x34\n";

int openPcEnd(const QString& path) {
    const int fd = open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw std::runtime_error("cannot open the line");
    termios settings{};
    tcgetattr(fd, &settings);
    cfmakeraw(&settings);
    tcsetattr(fd, TCSANOW, &settings);
    return fd;
}

// Reads until `lines` CRs have come; the characters read.
qsizetype readLines(int fd, int lines) {
    qsizetype characters = 0;
    int seen = 0;
    char buffer[4096];
    while (seen < lines) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10'000) <= 0)
            throw std::runtime_error("the plant fell silent");
        const ssize_t n = read(fd, buffer, sizeof buffer);
        for (ssize_t k = 0; k < n; ++k)
            seen += buffer[k] == '\r';
        characters += std::max<ssize_t>(n, 0);
    }
    return characters;
}

void BM_ScriptAtLineSpeed(benchmark::State& state) {
    QByteArray script;
    for (int k = 0; k < telegramCount; ++k)
        script += step;
    double seconds = 0;
    qsizetype characters = 0;
    for (auto _ : state) {
        PlantSim plant(1);
        const int fd = openPcEnd(plant.devicePath(0));
        const auto start = std::chrono::steady_clock::now();
        QString error;
        if (!plant.playScript(script, &error))
            throw std::runtime_error(error.toStdString());
        characters = readLines(fd, telegramCount);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds += took.count();
        state.SetIterationTime(took.count());
        close(fd);
    }
    const double lineLength = double(characters) / telegramCount;
    const double perSecond = telegramCount * double(state.iterations()) / seconds;
    const double limit = 1e9 / (double(charTime.count()) * lineLength);
    state.counters["telegrams_per_s"] = perSecond;
    state.counters["baud_limit_per_s"] = limit;
    state.counters["share_of_limit"] = perSecond / limit;
    state.counters["line_chars"] = lineLength;
}

} // namespace

BENCHMARK(BM_ScriptAtLineSpeed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
