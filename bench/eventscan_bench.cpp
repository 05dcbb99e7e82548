// The event processing's tick: 10,000 events of whole transports worked off at once, as after a
// restart or a burst of traffic, beside the plain read of the same 10,000 events (one 24-byte
// pread each) in the same run. Four zones run transports side by side in the order a plant
// reports them: start, TAN, the sending station's report, completion and the operator's confirm;
// each transport appends two records and rewrites one twice. The goal is a tick under 10 ms, a
// twentieth of the 200-ms tick; the times of the ticks and of the plain reads are printed as the
// lowest and the median over the ticks.
#include "apps/main/eventscan.h"
#include "apps/main/eventtable.h"
#include "bench/benchmarkmain.h"
#include "bench/sidebyside.h"
#include "platform/zvpath.h"
#include "shared/link/zvfe.h"
#include "shared/plant/blocktrans.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int tickEvents = 10'000;
constexpr int ticks = 30;
constexpr int zones = 4;
constexpr int eventsPerTransport = 5;
constexpr double tickGoalMs = 10.0;

ZvDateTime firstTime() { return encodeDateTime({2015, 3, 2, 6}).value(); }

// One event file: a lead event that the first tick takes alone, then `ticks` times 10,000
// events.
std::vector<event20> backlog() {
    std::vector<event20> events;
    int second = 0;
    const auto add = [&](uint8_t type, uint16_t address, uint32_t value1, uint32_t value2) {
        event20 e{};
        e.address = address;
        e.type = type;
        e.value1 = value1;
        e.value2 = value2;
        e.time = firstTime() + second++ / 86'400.0;
        e.check = event20CheckByte(e);
        events.push_back(e);
    };
    add(evDeviceValue, 0x0101, 0, 0);
    uint32_t appended = 0; // records the history holds after its zero record
    uint32_t tan = 1000;
    for (int group = 0; group < ticks * tickEvents / (zones * eventsPerTransport); ++group) {
        std::vector<uint32_t> offsets;
        for (int z = 1; z <= zones; ++z)
            add(evTransportStart, static_cast<uint16_t>(z << 8), 0x0509, 0x00120034);
        for (int z = 1; z <= zones; ++z) {
            add(evTanAssigned, static_cast<uint16_t>(z << 8), tan + z, 0);
            offsets.push_back(static_cast<uint32_t>(sizeof(transport)) * ++appended);
        }
        for (int z = 1; z <= zones; ++z)
            add(evStationReport, static_cast<uint16_t>(z << 8 | 5), 64, tan + z);
        for (int z = 1; z <= zones; ++z)
            add(evTransportDone, static_cast<uint16_t>(z << 8), tan + z, 0);
        for (int z = 1; z <= zones; ++z) {
            add(evConfirm, 5, tan + z, offsets[z - 1]);
            ++appended;
        }
        tan += zones;
    }
    return events;
}

// A shared data folder with the backlog, the plant link in server mode and the event
// processing standing after the lead event.
class Plant {
  public:
    Plant() {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        m_data = zvpath::folder(m_dir.path());
        qputenv("PUBLIC", m_data.toLocal8Bit());
        const std::vector<event20> events = backlog();
        const QString folder = zvpath::join(m_data, eventDataFolderName());
        QDir().mkpath(folder);
        m_eventPath = zvpath::join(folder, eventdbname(firstTime()));
        QFile file(m_eventPath);
        const auto bytes = static_cast<qint64>(events.size() * sizeof(event20));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(events.data()), bytes) != bytes)
            throw std::runtime_error("cannot write the event file");
        file.close();
        m_link.init(m_data, LinkMode::Server);
        m_blocks = std::make_unique<TBlockTrans>(m_link);
        m_scan = std::make_unique<TEventScan>(m_link, *m_blocks);
        m_scan->PollerTimer();
        m_fd = ::open(QFile::encodeName(m_eventPath).constData(), O_RDONLY | O_CLOEXEC);
    }
    ~Plant() { ::close(m_fd); }

    // The events the next tick takes, read one pread each.
    int plainRead() {
        event20 e;
        int count = 0;
        const off_t first = static_cast<off_t>((1 + m_tick * tickEvents) * sizeof(event20));
        for (int i = 0; i < tickEvents; ++i)
            count += ::pread(m_fd, &e, sizeof e, first + i * off_t{sizeof e}) == sizeof e;
        return count;
    }
    int tick() {
        const uint64_t before = m_scan->counts().events;
        m_scan->PollerTimer();
        ++m_tick;
        return static_cast<int>(m_scan->counts().events - before);
    }

    bool historyWhole() const {
        return m_scan->historyCounts().failedWrites == 0 &&
               QFileInfo(zvpath::join(m_data, historyFileName())).size() ==
                   int64_t{sizeof(transport)} * (1 + 2 * m_tick * tickEvents / eventsPerTransport);
    }

  private:
    QTemporaryDir m_dir;
    QString m_data;
    QString m_eventPath;
    TZVFE m_link;
    std::unique_ptr<TBlockTrans> m_blocks;
    std::unique_ptr<TEventScan> m_scan;
    int m_fd = -1;
    int m_tick = 0;
};

// The milliseconds each run of pass took, beside what it returns.
template <typename Pass> auto timedInto(std::vector<double>& ms, Pass pass) {
    return [&ms, pass] {
        const auto start = std::chrono::steady_clock::now();
        const int count = pass();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        return count;
    };
}

void putMinAndMedian(benchmark::State& state, const std::string& name, std::vector<double> ms) {
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters[name + "_ms_min"] = ms.front();
    state.counters[name + "_ms_median"] = ms[ms.size() / 2];
}

void BM_EventScanTick(benchmark::State& state) {
    Plant plant;
    std::vector<double> plainMs;
    std::vector<double> tickMs;
    runSideBySide(state, "events", "plain", tickEvents,
                  timedInto(plainMs, [&] { return plant.plainRead(); }),
                  timedInto(tickMs, [&] { return plant.tick(); }));
    putMinAndMedian(state, "plain", plainMs);
    putMinAndMedian(state, "tick", tickMs);
    state.counters["goal_tick_ms"] = tickGoalMs;
    if (!plant.historyWhole())
        state.SkipWithError("the history does not hold every transport");
}

} // namespace

BENCHMARK(BM_EventScanTick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(ticks);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
