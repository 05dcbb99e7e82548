// What receiving costs in CPU on sixteen serial lines, each bringing 200 telegram lines a second
// from a central control: the serial-port component (a waiting thread per port, notices to the
// owner's event loop through the relay the gateway uses, reads there) against the plainest
// receiver there is, one thread that poll()s the sixteen ports and read()s whatever arrives. Both
// run the same load from a second process on pseudo-terminals, one after the other in each
// repetition; the figure is the ratio of the receiving process's CPU time. Printed: min and
// median over the repetitions. Goal: at most 1.0 times the plain loop, no line lost.
#include "bench/benchmarkmain.h"
#include "shared/serial/zcomm.h"
#include "tests/support/ptypair.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int portCount = 16;
constexpr int linesPerSecond = 200;
constexpr std::chrono::seconds loadTime{3};
constexpr char line[] = "0BFC054601020399595905\r";
constexpr int expectedLines = portCount * linesPerSecond * 3;
constexpr double goalRatio = 1.0;

using Ports = std::array<std::unique_ptr<PtyPair>, portCount>;

Ports openPorts() {
    Ports ports;
    for (auto& p : ports)
        p = std::make_unique<PtyPair>();
    return ports;
}

// A second process plays the sixteen controls: each line every 5 ms, the ports evenly
// staggered, as independent controls would send.
pid_t startLoad(const Ports& ports) {
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    timespec next{};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    const long step = 1'000'000'000L / (linesPerSecond * portCount);
    for (int i = 0; i < expectedLines; ++i) {
        next.tv_nsec += step;
        if (next.tv_nsec >= 1'000'000'000L) {
            next.tv_nsec -= 1'000'000'000L;
            ++next.tv_sec;
        }
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        [[maybe_unused]] const auto written =
            ::write(ports[static_cast<size_t>(i % portCount)]->master(), line, sizeof line - 1);
    }
    ::_exit(0);
}

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int countCrs(const char* bytes, ssize_t n) {
    int count = 0;
    const char* end = bytes + n;
    while (const void* cr = std::memchr(bytes, '\r', static_cast<size_t>(end - bytes))) {
        ++count;
        bytes = static_cast<const char*>(cr) + 1;
    }
    return count;
}

// The floor: one thread, one poll() over all ports, one read() per ready port.
int plainReceive(Ports& ports, std::chrono::steady_clock::time_point end) {
    std::array<pollfd, portCount> waits{};
    for (int k = 0; k < portCount; ++k)
        waits[static_cast<size_t>(k)] = {ports[static_cast<size_t>(k)]->slave(), POLLIN, 0};
    int lines = 0;
    char buffer[8192];
    while (std::chrono::steady_clock::now() < end) {
        if (::poll(waits.data(), waits.size(), 50) <= 0)
            continue;
        for (const pollfd& w : waits)
            if (w.revents & POLLIN)
                lines += countCrs(buffer, ::read(w.fd, buffer, sizeof buffer));
    }
    return lines;
}

int componentReceive(Ports& ports, std::chrono::steady_clock::time_point end) {
    int lines = 0;
    // As the gateway does: its sixteen ports share one relay and hand on at each line end.
    CommNoticeRelay relay;
    std::array<std::unique_ptr<TZComm>, portCount> comms;
    for (int k = 0; k < portCount; ++k) {
        auto& comm = comms[static_cast<size_t>(k)];
        comm = std::make_unique<TZComm>(&relay);
        comm->properties().Port = ports[static_cast<size_t>(k)]->path();
        comm->properties().BaudRate = 38400;
        comm->setHandOn(TCommThread::HandOn{'\r'});
        QObject::connect(comm.get(), &TZComm::dataAvailable, [&lines](TZComm* sender) {
            const QByteArray text = sender->GetText();
            lines += countCrs(text.constData(), text.size());
        });
        if (comm->OpenConnection() != 1)
            throw std::runtime_error("the component cannot open a pseudo-terminal");
    }
    QEventLoop loop;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    QTimer::singleShot(left, &loop, &QEventLoop::quit);
    loop.exec();
    return lines;
}

template <typename Receive> double receiveUnderLoad(Receive receive, int& lines) {
    auto ports = openPorts();
    const double before = cpuSeconds();
    const pid_t load = startLoad(ports);
    // The load's last line is written at loadTime; a little more lets it arrive.
    lines = receive(ports,
                    std::chrono::steady_clock::now() + loadTime + std::chrono::milliseconds(300));
    const double used = cpuSeconds() - before;
    ::kill(load, SIGKILL);
    ::waitpid(load, nullptr, 0);
    return used;
}

void BM_SerialReceiveCpu(benchmark::State& state) {
    double plainCpu = 0;
    double componentCpu = 0;
    for (auto _ : state) {
        int plainLines = 0;
        int componentLines = 0;
        plainCpu += receiveUnderLoad(plainReceive, plainLines);
        componentCpu += receiveUnderLoad(componentReceive, componentLines);
        if (plainLines != expectedLines || componentLines != expectedLines)
            state.SkipWithError("lines were lost");
    }
    const double lines = static_cast<double>(expectedLines) * state.iterations();
    state.counters["plain_cpu_us_per_line"] = plainCpu / lines * 1e6;
    state.counters["component_cpu_us_per_line"] = componentCpu / lines * 1e6;
    state.counters["ratio_vs_plain_loop"] = componentCpu / plainCpu;
    state.counters["goal_ratio"] = goalRatio;
}

} // namespace

BENCHMARK(BM_SerialReceiveCpu)
    ->Iterations(1)
    ->Repetitions(7)
    ->ComputeStatistics("min", smallestRepetition)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
