// The long run of the gateway's send side: 100,000 telegrams queued at once in the send files,
// for two zones on two lines of the simulated plant that reads all the time, through the real
// send path, the ports' queues and their backlogs. Printed: the telegrams that did not arrive
// whole, once and in order (goal: none), the failed counter (goal: 0), the seconds and the
// telegrams per second. Beside it, in the same run, the plainest sender there is: one thread
// writing the same lines straight to the same kind of lines, as fast as they take them.
#include "bench/benchmarkmain.h"
#include "tests/gateway/sendrig.h"
#include "tests/support/testdatadir.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int telegramCount = 100'000;
constexpr int lineCount = 2;

struct RunFigures {
    int lost = 0;
    uint32_t failed = 0;
    double seconds = 0;
};

// Telegrams that did not arrive whole, once and in their place: numbers 0, 2, 4, ... on line 0
// and 1, 3, 5, ... on line 1.
int lostOf(const SendRig& rig) {
    int lost = 0;
    for (int line = 0; line < lineCount; ++line) {
        const std::vector<int> arrived = rig.arrivedOn(line);
        int expected = line;
        for (size_t at = 0; expected < telegramCount && at < arrived.size(); ++at) {
            lost += arrived[at] != expected;
            expected += lineCount;
        }
        lost += (std::max(telegramCount - expected, 0) + lineCount - 1) / lineCount;
    }
    return lost;
}

// Counts what the plant receives, without copying its record of it on every look.
std::shared_ptr<std::atomic<int>> countArrivals(PlantSim& plant) {
    auto count = std::make_shared<std::atomic<int>>(0);
    plant.setObserver([count](const SimReceived&) { ++*count; });
    return count;
}

std::vector<std::pair<uint8_t, int>> load() {
    std::vector<std::pair<uint8_t, int>> telegrams;
    for (int k = 0; k < telegramCount; ++k)
        telegrams.emplace_back(uint8_t(1 + k % lineCount), k);
    return telegrams;
}

RunFigures gatewaySendPath() {
    TestDataDir data;
    SendRig rig(data.dataDir(), lineCount);
    RunFigures figures;
    const auto arrivals = countArrivals(rig.plant);
    if (!rig.start() || !rig.queueTelegrams(load()))
        return {telegramCount, 0, 0};
    const auto started = std::chrono::steady_clock::now();
    rig.processUntil([&arrivals] { return *arrivals >= telegramCount; }, 600s);
    figures.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    SendRig::processUntil([] { return false; }, 300ms);
    figures.lost = lostOf(rig);
    figures.failed = rig.path->failedCount();
    return figures;
}

// The same lines written by one thread straight to the lines, waiting in poll() whenever a line
// takes nothing more.
RunFigures plainSender() {
    TestDataDir data;
    SendRig rig(data.dataDir(), lineCount);
    const auto arrivals = countArrivals(rig.plant);
    std::vector<int> fds;
    for (int line = 0; line < lineCount; ++line)
        fds.push_back(::open(QFile::encodeName(rig.plant.devicePath(line)).constData(),
                             O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    std::vector<QByteArray> text(lineCount);
    for (const auto& [zone, number] : load())
        text[zone - 1u] +=
            buildline(maketelegram(zone, SendRig::pcAddress, SendRig::stationAddress,
                                   SendRig::telegramCommand,
                                   {uint8_t(number >> 16), uint8_t(number >> 8), uint8_t(number)}),
                      1);
    const auto started = std::chrono::steady_clock::now();
    std::vector<qsizetype> sent(lineCount, 0);
    for (bool more = true; more;) {
        more = false;
        std::vector<pollfd> waits;
        for (int line = 0; line < lineCount; ++line) {
            const QByteArray& bytes = text[size_t(line)];
            qsizetype& at = sent[size_t(line)];
            const ssize_t n =
                ::write(fds[size_t(line)], bytes.constData() + at, size_t(bytes.size() - at));
            if (n > 0)
                at += n;
            if (at < bytes.size()) {
                more = true;
                waits.push_back({fds[size_t(line)], POLLOUT, 0});
            }
        }
        if (more)
            ::poll(waits.data(), waits.size(), 100);
    }
    rig.plant.waitUntil([&arrivals] { return *arrivals >= telegramCount; }, 600s);
    RunFigures figures;
    figures.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    figures.lost = lostOf(rig);
    for (const int fd : fds)
        ::close(fd);
    return figures;
}

void report(benchmark::State& state, const std::string& prefix, const RunFigures& figures) {
    state.counters[prefix + "lost"] = figures.lost;
    state.counters[prefix + "failed"] = figures.failed;
    state.counters[prefix + "seconds"] = figures.seconds;
    state.counters[prefix + "telegrams_per_s"] =
        figures.seconds > 0 ? telegramCount / figures.seconds : 0;
}

void BM_SendPathHundredThousandTelegrams(benchmark::State& state) {
    for (auto _ : state) {
        const RunFigures plain = plainSender();
        const RunFigures gateway = gatewaySendPath();
        report(state, "plain_sender_", plain);
        report(state, "gateway_", gateway);
        state.counters["telegrams"] = telegramCount;
        if (gateway.lost != 0 || gateway.failed != 0)
            state.SkipWithError("telegrams were lost");
    }
}

} // namespace

BENCHMARK(BM_SendPathHundredThousandTelegrams)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
