// What the gateway costs on a full plant: sixteen lines of the simulated plant, each bringing
// plant reports back to back at 38400 baud, into the message log. Beside it the plainest logger
// there is: one thread that poll()s sixteen lines of a second simulated plant, read()s, cuts the
// text at CR and write()s one record per line. The two take turns in rounds (gateway, plain,
// gateway, plain, ...), so that both see the same machine; each round loads its side's sixteen
// lines for roundLoad.
// Printed per round and, over the rounds, min and median of each side: whether every report
// reached the log, the time from a line's last character on the wire to its record in the log
// (p50, p99, worst), and the CPU time as a share of one core; and the gateway's p99 over the
// plain logger's p99 of the round next to it.
// Goals: none lost, the gateway's p50 under 1 ms and its p99 at most 1.5 times the plain
// logger's.
#include "apps/gateway/lineformat.h"
#include "bench/benchmarkmain.h"
#include "platform/presencelock.h"
#include "platform/zvpath.h"
#include "shared/model/canmsg20.h"
#include "shared/model/logfilename.h"
#include "tests/plantsim/plantsim.h"
#include "tests/support/testdatadir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr int lineCount = 16;
constexpr int rounds = 4;
constexpr auto roundLoad = 8s;
constexpr uint8_t reportCommand = 40;
constexpr uint8_t warmUpCommand = 39;
constexpr size_t recordSize = sizeof(canmsg20);
constexpr double goalP50Ms = 1.0;
constexpr double goalP99Ratio = 1.5;

// A report names its line, its round and its number within the round.
canmsg20 report(int line, int round, int number, uint8_t command = reportCommand) {
    return maketelegram(0, 255, 0, command,
                        {uint8_t(line), uint8_t(round), uint8_t(number >> 8), uint8_t(number)});
}

// A record as it appeared in a log file, with the moment the follower saw it.
struct SeenRecord {
    std::array<char, recordSize> bytes;
    SimClock::time_point at;
};

// Follows the record files of a folder (the gateway's hourly log files, or the plain logger's one
// file) in name order and notes when each whole record appears. It polls every 100 us, which is
// the resolution of the latencies measured.
class RecordFollower {
  public:
    RecordFollower(QString folder, std::function<bool(const QString&)> isRecordFile)
        : m_folder(std::move(folder)), m_isRecordFile(std::move(isRecordFile)) {
        m_thread = std::thread([this] { run(); });
    }
    ~RecordFollower() {
        m_stop = true;
        m_thread.join();
    }

    std::vector<SeenRecord> seen() {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

  private:
    std::optional<QString> fileAfter(const QString& current) const {
        const QStringList names = QDir(m_folder).entryList(QDir::Files, QDir::Name);
        for (const QString& name : names)
            if (name > current && m_isRecordFile(name))
                return name;
        return std::nullopt;
    }

    void run() {
        QString current;
        int fd = -1;
        off_t offset = 0;
        char buffer[recordSize * 256];
        while (!m_stop) {
            ssize_t got = fd >= 0 ? ::pread(fd, buffer, sizeof buffer, offset) : 0;
            const size_t whole = got > 0 ? size_t(got) / recordSize * recordSize : 0;
            if (whole > 0) {
                const SimClock::time_point now = SimClock::now();
                std::lock_guard lock(m_mutex);
                for (size_t at = 0; at < whole; at += recordSize) {
                    SeenRecord record{{}, now};
                    std::memcpy(record.bytes.data(), buffer + at, recordSize);
                    m_seen.push_back(record);
                }
                offset += off_t(whole);
                continue;
            }
            if (const std::optional<QString> next = fileAfter(current)) {
                // A file is left for the next one only once nothing more came into it.
                if (fd < 0 || ::pread(fd, buffer, recordSize, offset) < ssize_t(recordSize)) {
                    if (fd >= 0)
                        ::close(fd);
                    current = *next;
                    fd = ::open(QFile::encodeName(zvpath::join(m_folder, current)).constData(),
                                O_RDONLY | O_CLOEXEC);
                    offset = 0;
                    continue;
                }
            }
            std::this_thread::sleep_for(100us);
        }
        if (fd >= 0)
            ::close(fd);
    }

    QString m_folder;
    std::function<bool(const QString&)> m_isRecordFile;
    std::mutex m_mutex;
    std::vector<SeenRecord> m_seen;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct RoundFigures {
    int64_t expected = 0;
    int64_t logged = 0;
    std::vector<double> latenciesMs;
    double cpuSeconds = 0;
    double loadSeconds = 0;
};

using LoggedRecords = std::vector<std::pair<canmsg20, SimClock::time_point>>;

// Queues the load of a round on every line at once: each line then sends back to back for
// roundLoad. Returns the reports per line.
int queueLoad(PlantSim& plant, int round, std::array<size_t, lineCount>& firstEnd) {
    const auto lineTime = charTime * buildline(report(0, 0, 0), 0).size();
    const int perLine = int(roundLoad / lineTime);
    for (int line = 0; line < lineCount; ++line)
        firstEnd[size_t(line)] = plant.lineEndTimes(line).size();
    for (int number = 0; number < perLine; ++number)
        for (int line = 0; line < lineCount; ++line)
            plant.sendTelegram(line, report(line, round, number));
    return perLine;
}

// Matches the records of a round's load with the moments their lines left the wire.
void addLatencies(const PlantSim& plant, const std::array<size_t, lineCount>& firstEnd, int round,
                  int perLine, const LoggedRecords& logged, RoundFigures& figures) {
    std::array<std::vector<SimClock::time_point>, lineCount> ends;
    for (int line = 0; line < lineCount; ++line)
        ends[size_t(line)] = plant.lineEndTimes(line);
    std::vector<bool> counted(size_t(lineCount * perLine), false);
    for (const auto& [m, at] : logged) {
        if (m.command != reportCommand || m.flags != 0 || m.length != 4 || m.data[0] >= lineCount ||
            m.data[1] != round)
            continue;
        const int line = m.data[0];
        const int number = m.data[2] << 8 | m.data[3];
        const size_t end = firstEnd[size_t(line)] + size_t(number);
        if (number >= perLine || end >= ends[size_t(line)].size() ||
            counted[size_t(line * perLine + number)])
            continue;
        counted[size_t(line * perLine + number)] = true;
        ++figures.logged;
        figures.latenciesMs.push_back(
            std::chrono::duration<double, std::milli>(at - ends[size_t(line)][end]).count());
    }
    figures.expected = int64_t(lineCount) * perLine;
}

// The CPU time a thread has run so far, to the nanosecond.
double taskCpuSeconds(const QString& task) {
    QFile stat(task + u"/schedstat"_s);
    return stat.open(QIODevice::ReadOnly) ? stat.readAll().split(' ').value(0).toDouble() / 1e9 : 0;
}

// The same for every thread of a process.
double processCpuSeconds(qint64 pid) {
    double total = 0;
    const QString tasks = u"/proc/%1/task"_s.arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        total += taskCpuSeconds(tasks + u'/' + task);
    return total;
}

// One round of load on a side's plant: from queueing the reports until they have all gone out
// and half a second more.
RoundFigures loadRound(PlantSim& plant, RecordFollower& follower, int round,
                       const std::function<double()>& cpuSeconds,
                       const std::function<canmsg20(const SeenRecord&)>& decode) {
    RoundFigures figures;
    std::array<size_t, lineCount> firstEnd{};
    const double cpuBefore = cpuSeconds();
    const auto started = SimClock::now();
    const int perLine = queueLoad(plant, round, firstEnd);
    plant.waitUntil([&plant] { return plant.allSent(); }, roundLoad + 30s);
    QThread::msleep(500);
    figures.cpuSeconds = cpuSeconds() - cpuBefore;
    figures.loadSeconds = std::chrono::duration<double>(SimClock::now() - started).count();
    LoggedRecords logged;
    for (const SeenRecord& seen : follower.seen())
        logged.emplace_back(decode(seen), seen.at);
    addLatencies(plant, firstEnd, round, perLine, logged, figures);
    return figures;
}

// The floor: one thread, one poll() over the lines, one read() per ready line, and one record
// written per line that ends: the text up to 31 characters and the line's number. It serves its
// plant's lines from construction to destruction.
class PlainLogger {
  public:
    PlainLogger(const PlantSim& plant, const QString& path) {
        m_out = ::open(QFile::encodeName(path).constData(),
                       O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (int line = 0; line < lineCount; ++line) {
            const int fd = ::open(QFile::encodeName(plant.devicePath(line)).constData(),
                                  O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            m_waits[size_t(line)] = {fd, POLLIN, 0};
        }
        m_thread = std::thread([this] { run(); });
        while (m_task.load() == 0)
            std::this_thread::yield();
    }
    ~PlainLogger() {
        m_stop = true;
        m_thread.join();
        for (const pollfd& w : m_waits)
            ::close(w.fd);
        ::close(m_out);
    }

    double cpuSeconds() const { return taskCpuSeconds(u"/proc/self/task/%1"_s.arg(m_task.load())); }

    static canmsg20 decode(const SeenRecord& seen) {
        const QByteArray text(seen.bytes.data(), qsizetype(::strnlen(seen.bytes.data(), 31)));
        return decodeReceivedLine(text + '\r', false, 0, 0);
    }

  private:
    void run() {
        m_task = ::gettid();
        std::array<QByteArray, lineCount> pending;
        char buffer[4096];
        while (!m_stop) {
            if (::poll(m_waits.data(), m_waits.size(), 20) <= 0)
                continue;
            for (int line = 0; line < lineCount; ++line) {
                const pollfd& w = m_waits[size_t(line)];
                if (!(w.revents & POLLIN))
                    continue;
                const ssize_t n = ::read(w.fd, buffer, sizeof buffer);
                if (n <= 0)
                    continue;
                QByteArray& text = pending[size_t(line)];
                text.append(buffer, n);
                for (qsizetype cr; (cr = text.indexOf('\r')) >= 0; text.remove(0, cr + 1)) {
                    char record[recordSize] = {};
                    std::memcpy(record, text.constData(), size_t(std::min<qsizetype>(cr, 31)));
                    record[recordSize - 1] = char(line);
                    [[maybe_unused]] const ssize_t written = ::write(m_out, record, recordSize);
                }
            }
        }
    }

    int m_out = -1;
    std::array<pollfd, lineCount> m_waits{};
    std::atomic<bool> m_stop{false};
    std::atomic<pid_t> m_task{0};
    std::thread m_thread;
};

class GatewayRun {
  public:
    GatewayRun(const TestDataDir& dir, PlantSim& plant) {
        QString ini = u"[Directorys]\r\nDatafolder="_s + dir.dataDir() + u"\r\n"_s;
        for (int line = 0; line < lineCount; ++line)
            ini += u"[Zone%1]\r\nCom=%1\r\n"_s.arg(line + 1);
        ini += u"[ComPorts]\r\n"_s;
        for (int line = 0; line < lineCount; ++line)
            ini += u"COM%1=%2\r\n"_s.arg(line + 1).arg(plant.devicePath(line));
        QFile file(zvpath::join(dir.localDir(), u"ZV2X.ini"_s));
        if (file.open(QIODevice::WriteOnly))
            file.write(ini.toUtf8());
        m_frontEnd.hold(dir.localDir(), u"ZV20FrontEnd"_s);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PUBLIC"_s, dir.publicFolder());
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(GATEWAY_PROGRAM), {});
        m_process.waitForStarted(5000);
    }
    ~GatewayRun() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }

  private:
    PresenceLock m_frontEnd;
    QProcess m_process;
};

canmsg20 logRecord(const SeenRecord& seen) {
    canmsg20 m;
    std::memcpy(&m, seen.bytes.data(), recordSize);
    return m;
}

// The gateway opens its lines a few seconds after its start; the load begins once a report of
// every line is in the log.
bool warmUp(PlantSim& plant, RecordFollower& follower, const GatewayRun& gateway) {
    const auto until = SimClock::now() + 20s;
    for (int round = 0; SimClock::now() < until && gateway.running(); ++round) {
        for (int line = 0; line < lineCount; ++line)
            plant.sendTelegram(line, report(line, 0, round, warmUpCommand));
        QThread::msleep(300);
        std::array<bool, lineCount> heard{};
        for (const SeenRecord& seen : follower.seen()) {
            const canmsg20 m = logRecord(seen);
            if (m.command == warmUpCommand && m.data[0] < lineCount)
                heard[m.data[0]] = true;
        }
        if (std::all_of(heard.begin(), heard.end(), [](bool h) { return h; }))
            return plant.waitUntil([&plant] { return plant.allSent(); }, 5s);
    }
    return false;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

struct RoundSummary {
    double lost = 0;
    double p50 = 0;
    double p99 = 0;
    double max = 0;
    double cpuPercent = 0;
};

RoundSummary summarize(const RoundFigures& figures) {
    return {double(figures.expected - figures.logged), percentile(figures.latenciesMs, 0.50),
            percentile(figures.latenciesMs, 0.99), percentile(figures.latenciesMs, 1.0),
            figures.cpuSeconds / figures.loadSeconds * 100};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Min and median over the rounds of one figure, as two counters.
void reportSpread(benchmark::State& state, const std::string& name,
                  const std::vector<double>& values) {
    state.counters[name + "_min"] = *std::min_element(values.begin(), values.end());
    state.counters[name + "_median"] = median(values);
}

void reportSide(benchmark::State& state, const std::string& side,
                const std::vector<RoundSummary>& summaries) {
    auto figure = [&summaries](double RoundSummary::*member) {
        std::vector<double> values;
        for (const RoundSummary& s : summaries)
            values.push_back(s.*member);
        return values;
    };
    double lost = 0;
    for (const RoundSummary& s : summaries)
        lost += s.lost;
    state.counters[side + "_lost"] = lost;
    reportSpread(state, side + "_p50_ms", figure(&RoundSummary::p50));
    reportSpread(state, side + "_p99_ms", figure(&RoundSummary::p99));
    reportSpread(state, side + "_max_ms", figure(&RoundSummary::max));
    reportSpread(state, side + "_cpu_percent_of_core", figure(&RoundSummary::cpuPercent));
}

void printRound(int round, const char* side, const RoundSummary& s) {
    std::printf("round %d %-7s lost %4.0f  p50 %6.3f ms  p99 %6.3f ms  max %7.3f ms  cpu %5.1f%%\n",
                round, side, s.lost, s.p50, s.p99, s.max, s.cpuPercent);
    std::fflush(stdout);
}

void BM_GatewaySixteenLinesFullPace(benchmark::State& state) {
    for (auto _ : state) {
        TestDataDir dir;
        PlantSim gatewayPlant(lineCount);
        PlantSim plainPlant(lineCount);

        const QString logFolder = zvpath::join(dir.dataDir(), canDataFolderName());
        QDir().mkpath(logFolder);
        const QString plainFolder = zvpath::join(dir.root(), u"plain"_s);
        QDir().mkpath(plainFolder);

        GatewayRun gateway(dir, gatewayPlant);
        RecordFollower gatewayLog(logFolder, isCanLogFileName);
        if (!warmUp(gatewayPlant, gatewayLog, gateway)) {
            state.SkipWithError("the gateway did not log the lines of every port");
            return;
        }
        PlainLogger plain(plainPlant, zvpath::join(plainFolder, u"plain.log"_s));
        RecordFollower plainLog(plainFolder,
                                [](const QString& name) { return name == u"plain.log"; });

        std::vector<RoundSummary> gatewayRounds;
        std::vector<RoundSummary> plainRounds;
        std::vector<double> p99Ratios;
        int64_t telegrams = 0;
        for (int round = 1; round <= rounds; ++round) {
            const RoundFigures g = loadRound(
                gatewayPlant, gatewayLog, round,
                [&gateway] { return processCpuSeconds(gateway.pid()); }, logRecord);
            const RoundFigures p = loadRound(
                plainPlant, plainLog, round, [&plain] { return plain.cpuSeconds(); },
                PlainLogger::decode);
            gatewayRounds.push_back(summarize(g));
            plainRounds.push_back(summarize(p));
            printRound(round, "gateway", gatewayRounds.back());
            printRound(round, "plain", plainRounds.back());
            p99Ratios.push_back(gatewayRounds.back().p99 / std::max(plainRounds.back().p99, 1e-3));
            telegrams += g.expected;
        }
        reportSide(state, "gateway", gatewayRounds);
        reportSide(state, "plain", plainRounds);
        reportSpread(state, "p99_ratio_gateway_vs_plain", p99Ratios);
        state.counters["goal_gateway_p50_ms"] = goalP50Ms;
        state.counters["goal_p99_ratio"] = goalP99Ratio;
        state.counters["gateway_telegrams"] = double(telegrams);
        if (state.counters["gateway_lost"] > 0 || state.counters["plain_lost"] > 0)
            state.SkipWithError("telegrams were lost");
    }
}

} // namespace

BENCHMARK(BM_GatewaySixteenLinesFullPace)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
