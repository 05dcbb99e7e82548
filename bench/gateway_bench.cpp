// What the gateway costs on a full plant: sixteen lines of the simulated plant, each bringing
// plant reports back to back at 38400 baud for thirty seconds, into the message log. Printed:
// whether every report reached the log, the time from a line's last character on the wire to
// its record in the log (p50, p99, worst), and the gateway's CPU time per telegram and as a share
// of one core. Beside it, on the same lines in the same run, the plainest logger there is: one
// thread that poll()s the sixteen lines, read()s, cuts the text at CR and write()s one record
// per line. Goals: none lost, p99 at most 5 ms, the gateway at most 2% of a core.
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
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr int lineCount = 16;
constexpr auto loadTime = 30s;
constexpr uint8_t reportCommand = 40;
constexpr uint8_t warmUpCommand = 39;
constexpr size_t recordSize = sizeof(canmsg20);

canmsg20 report(int line, int number, uint8_t command = reportCommand) {
    return maketelegram(0, 255, 0, command, {uint8_t(line), uint8_t(number >> 8), uint8_t(number)});
}

// A record as it appeared in a log file, with the moment the follower saw it.
struct SeenRecord {
    std::array<char, recordSize> bytes;
    SimClock::time_point at;
};

// Follows the record files of a folder (the gateway's hourly log files, or the plain logger's one
// file) in name order and notes when each whole record appears. It polls every 100 us, which is the
// resolution of the latencies measured.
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

struct LoadFigures {
    int64_t expected = 0;
    int64_t logged = 0;
    std::vector<double> latenciesMs;
    double cpuSeconds = 0;
    double loadSeconds = 0;
};

// Queues the load on every line at once: each line then sends back to back for loadTime.
int queueLoad(PlantSim& plant, std::array<size_t, lineCount>& firstEnd) {
    const auto lineTime = charTime * buildline(report(0, 0), 0).size();
    const int perLine = int(loadTime / lineTime);
    for (int line = 0; line < lineCount; ++line)
        firstEnd[size_t(line)] = plant.lineEndTimes(line).size();
    for (int number = 0; number < perLine; ++number)
        for (int line = 0; line < lineCount; ++line)
            plant.sendTelegram(line, report(line, number));
    return perLine;
}

void waitUntilSent(const PlantSim& plant) {
    plant.waitUntil([&plant] { return plant.allSent(); }, loadTime + 30s);
}

// Matches the records of the load with the moments their lines left the wire.
void addLatencies(const PlantSim& plant, const std::array<size_t, lineCount>& firstEnd, int perLine,
                  const std::vector<std::pair<canmsg20, SimClock::time_point>>& logged,
                  LoadFigures& figures) {
    std::array<std::vector<SimClock::time_point>, lineCount> ends;
    for (int line = 0; line < lineCount; ++line)
        ends[size_t(line)] = plant.lineEndTimes(line);
    std::vector<bool> counted(size_t(lineCount * perLine), false);
    for (const auto& [m, at] : logged) {
        if (m.command != reportCommand || m.flags != 0 || m.length != 3 || m.data[0] >= lineCount)
            continue;
        const int line = m.data[0];
        const int number = m.data[1] << 8 | m.data[2];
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

double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The floor: one thread, one poll() over the lines, one read() per ready line, and one record
// written per line that ends: the text up to 31 characters and the line's number.
LoadFigures plainLogger(PlantSim& plant, const QString& folder) {
    const QString path = zvpath::join(folder, u"plain.log"_s);
    const int out =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::array<pollfd, lineCount> waits{};
    for (int line = 0; line < lineCount; ++line) {
        const int fd = ::open(QFile::encodeName(plant.devicePath(line)).constData(),
                              O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        waits[size_t(line)] = {fd, POLLIN, 0};
    }
    std::atomic<bool> stop{false};
    double cpu = 0;
    std::thread logger([&] {
        std::array<QByteArray, lineCount> pending;
        char buffer[4096];
        const double start = threadCpuSeconds();
        while (!stop) {
            if (::poll(waits.data(), waits.size(), 20) <= 0)
                continue;
            for (int line = 0; line < lineCount; ++line) {
                const pollfd& w = waits[size_t(line)];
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
                    [[maybe_unused]] const ssize_t written = ::write(out, record, recordSize);
                }
            }
        }
        cpu = threadCpuSeconds() - start;
    });

    LoadFigures figures;
    std::array<size_t, lineCount> firstEnd{};
    {
        RecordFollower follower(folder, [](const QString& name) { return name == u"plain.log"; });
        const auto started = SimClock::now();
        const int perLine = queueLoad(plant, firstEnd);
        waitUntilSent(plant);
        QThread::msleep(500);
        stop = true;
        logger.join();
        figures.loadSeconds = std::chrono::duration<double>(SimClock::now() - started).count();
        figures.cpuSeconds = cpu;

        std::vector<std::pair<canmsg20, SimClock::time_point>> logged;
        for (const SeenRecord& seen : follower.seen()) {
            const QByteArray text(seen.bytes.data(), qsizetype(::strnlen(seen.bytes.data(), 31)));
            canmsg20 m = decodeReceivedLine(text + '\r', false, 0, 0);
            logged.emplace_back(m, seen.at);
        }
        addLatencies(plant, firstEnd, perLine, logged, figures);
    }
    for (const pollfd& w : waits)
        ::close(w.fd);
    ::close(out);
    return figures;
}

// The CPU time every thread of a process has run so far, to the nanosecond.
double processCpuSeconds(qint64 pid) {
    double total = 0;
    const QString tasks = u"/proc/%1/task"_s.arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + u'/' + task + u"/schedstat"_s);
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return total;
}

class GatewayRun {
  public:
    GatewayRun(const TestDataDir& dir, PlantSim& plant) : m_dir(dir) {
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
    const TestDataDir& m_dir;
    PresenceLock m_frontEnd;
    QProcess m_process;
};

std::vector<std::pair<canmsg20, SimClock::time_point>>
logRecords(const std::vector<SeenRecord>& seen) {
    std::vector<std::pair<canmsg20, SimClock::time_point>> records;
    for (const SeenRecord& s : seen) {
        canmsg20 m;
        std::memcpy(&m, s.bytes.data(), recordSize);
        records.emplace_back(m, s.at);
    }
    return records;
}

// The gateway opens its lines a few seconds after its start; the load begins once a report of
// every line is in the log.
bool warmUp(PlantSim& plant, RecordFollower& follower, const GatewayRun& gateway) {
    const auto until = SimClock::now() + 20s;
    for (int round = 0; SimClock::now() < until && gateway.running(); ++round) {
        for (int line = 0; line < lineCount; ++line)
            plant.sendTelegram(line, report(line, round, warmUpCommand));
        QThread::msleep(300);
        std::array<bool, lineCount> heard{};
        for (const auto& [m, at] : logRecords(follower.seen()))
            if (m.command == warmUpCommand && m.data[0] < lineCount)
                heard[m.data[0]] = true;
        if (std::all_of(heard.begin(), heard.end(), [](bool h) { return h; }))
            return plant.waitUntil([&plant] { return plant.allSent(); }, 5s);
    }
    return false;
}

std::optional<LoadFigures> gatewayLogger(const TestDataDir& dir, PlantSim& plant) {
    const QString logFolder = zvpath::join(dir.dataDir(), canDataFolderName());
    QDir().mkpath(logFolder);
    GatewayRun gateway(dir, plant);
    RecordFollower follower(logFolder, isCanLogFileName);
    if (!warmUp(plant, follower, gateway))
        return std::nullopt;

    LoadFigures figures;
    std::array<size_t, lineCount> firstEnd{};
    const double cpuBefore = processCpuSeconds(gateway.pid());
    const auto started = SimClock::now();
    const int perLine = queueLoad(plant, firstEnd);
    waitUntilSent(plant);
    QThread::msleep(500);
    figures.cpuSeconds = processCpuSeconds(gateway.pid()) - cpuBefore;
    figures.loadSeconds = std::chrono::duration<double>(SimClock::now() - started).count();
    addLatencies(plant, firstEnd, perLine, logRecords(follower.seen()), figures);
    return figures;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

void report(benchmark::State& state, const std::string& prefix, const LoadFigures& figures) {
    state.counters[prefix + "lost"] = double(figures.expected - figures.logged);
    state.counters[prefix + "p50_ms"] = percentile(figures.latenciesMs, 0.50);
    state.counters[prefix + "p99_ms"] = percentile(figures.latenciesMs, 0.99);
    state.counters[prefix + "max_ms"] = percentile(figures.latenciesMs, 1.0);
    state.counters[prefix + "cpu_us_per_telegram"] =
        figures.cpuSeconds / double(std::max<int64_t>(figures.logged, 1)) * 1e6;
    state.counters[prefix + "cpu_percent_of_core"] = figures.cpuSeconds / figures.loadSeconds * 100;
}

void BM_GatewaySixteenLinesFullPace(benchmark::State& state) {
    for (auto _ : state) {
        TestDataDir dir;
        PlantSim plant(lineCount);
        const LoadFigures plain = plainLogger(plant, dir.root());
        const std::optional<LoadFigures> gateway = gatewayLogger(dir, plant);
        if (!gateway) {
            state.SkipWithError("the gateway did not log the lines of every port");
            return;
        }
        report(state, "plain_loop_", plain);
        report(state, "gateway_", *gateway);
        state.counters["telegrams"] = double(gateway->expected);
        if (gateway->logged != gateway->expected || plain.logged != plain.expected)
            state.SkipWithError("telegrams were lost");
    }
}

} // namespace

BENCHMARK(BM_GatewaySixteenLinesFullPace)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
