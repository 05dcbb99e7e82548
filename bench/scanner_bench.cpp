// The main program's log scanners working off a backlog, each beside the plain read of the same
// log in the same run (one 32-byte pread per record). Scanner 1 turns a million telegrams of
// plant traffic into events; the goal is twice the plain read's rate, so that an hour of full
// traffic is caught up in seconds. A second run gives scanner 1 nothing but telegrams that each
// make an event, its worst case. Scanner 2 turns status telegrams into device status records
// (two record reads and two record writes each).
#include "apps/main/devicescanner.h"
#include "apps/main/eventscanner.h"
#include "bench/plainread.h"
#include "bench/sidebyside.h"
#include "platform/zvpath.h"
#include "shared/link/zvfe.h"
#include "shared/model/logfilename.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int hourFiles = 10;
constexpr int backlogCount = 1'000'000;
constexpr int statusCount = 200'000;

ZvDateTime firstHour() { return encodeDateTime({2015, 3, 3, 6}).value(); }

canmsg20 plantTelegram(uint8_t sender, uint8_t receiver, uint8_t command,
                       std::vector<uint8_t> data) {
    return maketelegram(2, sender, receiver, command, data);
}

// Twenty telegrams as a busy zone sends them: status reports and polls, parameters, a transport
// from start to arrival with its number, zone states, error entries and a command that makes no
// event. Six of them make events.
canmsg20 trafficTelegram(int i) {
    const auto device = static_cast<uint8_t>(1 + (i / 20) % 200);
    const auto tan = static_cast<uint8_t>(i / 20);
    switch (i % 20) {
    case 0:
    case 4:
    case 8:
    case 12:
        return plantTelegram(0, device, 2, {});
    case 1:
    case 5:
    case 9:
    case 13:
        return plantTelegram(device, 0, 2, {0x40, 0, 1, 0, 1});
    case 2:
        return plantTelegram(0, 255, 150, {device, 9, 0, 0, 0, 1});
    case 3:
        return plantTelegram(0, 255, 16, {0, 0, 0, 0, 0, tan});
    case 6:
        return plantTelegram(0, 255, 71, {6, 0, 0});
    case 7:
        return plantTelegram(device, 0, 155, {0, 1, 2, 3});
    case 10:
        return plantTelegram(device, 0, 73, {0x40, 0, 1, 0});
    case 11:
        return plantTelegram(device, 0, 10, {1, 2, 3, 4, 5});
    case 14:
        return plantTelegram(0, 255, 71, {5, 0, 0});
    case 15:
        return plantTelegram(0, 255, 151, {0, 0, 0, 0, tan});
    case 16:
        return plantTelegram(device, 0, 3, {1});
    case 17:
        return plantTelegram(0, device, 164, {});
    default:
        return plantTelegram(device, 0, 152, {0});
    }
}

// Every telegram makes an event: transport starts and completions by turns.
canmsg20 eventTelegram(int i) {
    return i % 2 ? plantTelegram(0, 255, 150, {1, 2, 0, 0, 0, 1})
                 : plantTelegram(0, 255, 151, {0, 0, 0, 0, 7});
}

// What a device scanner of a busy plant spends its time on: its own reports, polls, error
// entries and parameters of 200 devices.
canmsg20 statusTelegram(int i) {
    const auto device = static_cast<uint8_t>(1 + i % 200);
    switch (i % 4) {
    case 0:
        return plantTelegram(device, 0, 2, {0x40, 0, 1, 0, 1});
    case 1:
        return plantTelegram(0, device, 73, {});
    case 2:
        return plantTelegram(device, 0, 10, {1, 2, 3, static_cast<uint8_t>(i % 32), 5});
    default:
        return plantTelegram(device, 0, 155, {0, 33, 1, 2});
    }
}

// A shared data folder with a backlog of hourly log files, and the plant link on it.
class Plant {
  public:
    Plant(int count, const std::function<canmsg20(int)>& make) {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        m_data = zvpath::folder(m_dir.path());
        qputenv("PUBLIC", m_data.toLocal8Bit());
        const QString folder = zvpath::join(m_data, canDataFolderName());
        QDir().mkpath(folder);
        const int perFile = (count + hourFiles - 1) / hourFiles;
        for (int f = 0; f < hourFiles; ++f) {
            const ZvDateTime hour = firstHour() + f / 24.0;
            std::vector<canmsg20> records;
            for (int i = f * perFile; i < count && i < (f + 1) * perFile; ++i) {
                canmsg20 m = make(i);
                const auto n = static_cast<uint32_t>(records.size());
                m.position = makeCanPosition(n * sizeof(canmsg20), 0);
                m.time = hour + (n + 1) * 30.0 / msecsPerDay;
                records.push_back(m);
            }
            const QString path = zvpath::join(folder, canLogFileName(hour));
            QFile file(path);
            const auto bytes = static_cast<qint64>(records.size() * sizeof(canmsg20));
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(reinterpret_cast<const char*>(records.data()), bytes) != bytes)
                throw std::runtime_error("cannot write the log");
            m_logs.append(path);
            if (f == 0)
                m_first = records.front();
        }
        if (!m_link.init(m_data, LinkMode::Viewer))
            throw std::runtime_error("cannot open the plant link");
    }

    TZVFE& link() { return m_link; }
    const canmsg20& first() const { return m_first; }
    int plainRead() const {
        int count = 0;
        for (const QString& path : m_logs)
            count += plainPass<canmsg20>(path);
        return count;
    }
    void removeEvents() {
        m_link.eventfiles().closeall();
        QDir(m_link.eventfiles().folder()).removeRecursively();
    }

  private:
    QTemporaryDir m_dir;
    QString m_data;
    QStringList m_logs;
    canmsg20 m_first{};
    TZVFE m_link;
};

// A first scanner started on a log without events: it handles every telegram from the first on.
int eventScanPass(Plant& plant) {
    plant.removeEvents();
    EventScanner scanner(plant.link(), {});
    if (!scanner.findstart())
        return 0;
    int count = 0;
    while (scanner.scanone() == ZvResult::Done)
        ++count;
    scanner.shutdown();
    return count;
}

// Scanner 1 reads the log in blocks and writes a batch's events in one transfer: at least twice
// the telegrams per second of one pread per record.
constexpr double scanner1GoalRatio = 2.0;

void scanner1SideBySide(benchmark::State& state, Plant& plant) {
    plant.plainRead(); // warm the cache
    runSideBySide(
        state, "telegrams", "plain_read", backlogCount, [&] { return plant.plainRead(); },
        [&] { return eventScanPass(plant); });
    state.counters["goal_ratio"] = scanner1GoalRatio;
}

void BM_Scanner1PlantTraffic(benchmark::State& state) {
    static Plant plant(backlogCount, trafficTelegram);
    scanner1SideBySide(state, plant);
}

void BM_Scanner1EveryTelegramAnEvent(benchmark::State& state) {
    static Plant plant(backlogCount, eventTelegram);
    scanner1SideBySide(state, plant);
}

// A device scanner standing on the first record: it handles every status telegram after it.
int statusScanPass(Plant& plant, const properties& settings, ZoneMarkers& markers) {
    DeviceScanner scanner(plant.link(), settings, markers, {}, {});
    if (!scanner.startafter(0, plant.first().time))
        return 0;
    int count = 1;
    while (scanner.scanone() == ZvResult::Done)
        ++count;
    scanner.shutdown();
    return count;
}

void BM_Scanner2StatusUpdates(benchmark::State& state) {
    static Plant plant(statusCount, statusTelegram);
    if (plant.link().statusfiles().resetstatusfiles() != ZvResult::Done) {
        state.SkipWithError("cannot make the status files");
        return;
    }
    properties settings;
    settings.com[2] = ComPort{1};
    ZoneMarkers markers{};
    plant.plainRead();
    runSideBySide(
        state, "updates", "plain_read", statusCount, [&] { return plant.plainRead(); },
        [&] { return statusScanPass(plant, settings, markers); });
}

} // namespace

BENCHMARK(BM_Scanner1PlantTraffic)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Scanner1EveryTelegramAnEvent)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Scanner2StatusUpdates)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
