// The main program's plant side run as a process (plantside_runner): behind the gateway against
// the simulated plant, and killed in the middle of a backlog of events.
#include "apps/main/eventtable.h"
#include "platform/presencelock.h"
#include "platform/zvpath.h"
#include "shared/link/eventfilename.h"
#include "shared/model/blockrecord.h"
#include "shared/model/event20.h"
#include "shared/model/transport.h"
#include "shared/model/zvcan.h"
#include "shared/model/zvfahrt.h"
#include "tests/plantsim/plantsim.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

template <typename Record> std::vector<Record> recordsOf(const QString& path) {
    return recordsIn<Record>(fileContent(path));
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QThread::msleep(2);
    }
    return true;
}

class PlantSideRun : public ::testing::Test {
  protected:
    void TearDown() override {
        for (QProcess* p : {&runner, &gateway})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    void writeSettings(const QString& sections) {
        const QString ini = u"[Directorys]\r\nDatafolder="_s + dir.dataDir() + u"\r\n"_s + sections;
        QFile file(zvpath::join(dir.localDir(), u"ZV2X.ini"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini.toUtf8());
    }

    void start(QProcess& process, const QString& program, const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PUBLIC"_s, dir.publicFolder());
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, args);
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    // Starts the plant side and waits until it runs (its start-up repairs are done).
    void startRunner(const QStringList& args) {
        const QString ready = zvpath::join(dir.root(), u"runner.ready"_s);
        QFile::remove(ready);
        start(runner, QStringLiteral(PLANTSIDE_RUNNER), args + QStringList{u"--ready"_s, ready});
        ASSERT_TRUE(waitForFile(ready)) << "the plant side did not start";
    }

    void stopRunner() {
        runner.terminate();
        ASSERT_TRUE(runner.waitForFinished(10000));
        EXPECT_EQ(runner.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(runner.exitCode(), 0);
    }

    QString historyPath() const { return zvpath::join(dir.dataDir(), historyFileName()); }
    QString copyPath() const { return zvpath::join(dir.localDir(), historyCopyFileName()); }
    std::vector<transport> history() const { return recordsOf<transport>(historyPath()); }

    std::vector<canmsg20> logRecords() const {
        TZVCAN log;
        log.init(dir.dataDir(), 0);
        std::vector<canmsg20> records;
        canmsg20 m{};
        for (ZvResult r = log.readcan(m, CanReadMode::First); r == ZvResult::Done;
             r = log.readcan(m, CanReadMode::Next))
            records.push_back(m);
        return records;
    }

    TestDataDir dir;
    QProcess runner;
    QProcess gateway;
};

constexpr uint8_t reportCommand = 40; // logged by the gateway, no event
constexpr uint8_t cc = 0;

// A transport report of zone 1 for TAN 4711 from station 5 to station 9, report version 2,
// kind 64, a code of its own in each field.
QByteArray transportReport() {
    QByteArray d(59, '\0');
    const auto put = [&d](int at, std::initializer_list<uint8_t> bytes) {
        for (const uint8_t b : bytes)
            d[at++] = static_cast<char>(b);
    };
    put(0, {0, 0, 0x12, 0x67, 0x21, 0x66, 0x67, 5, 9, 0x99, 0x72, 0x72, 0x72, 0x72, 0x80, 0x81});
    put(18, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    put(34, {0x15, 0x03, 0x03, 0x16, 0x05, 0x30});
    put(49, {1, 2, 64});
    return d;
}

// plantsim -> gateway -> message log -> scanners -> events -> history: one transport from its
// start to its arrival, and the history copy of the PC following it.
TEST_F(PlantSideRun, TransportFromSendToArrivalReachesTheHistory) {
    PlantSim plant{1};
    writeSettings(u"[Zone1]\r\nCom=1\r\n[ComPorts]\r\nCOM1="_s + plant.devicePath(0) + u"\r\n"_s);
    PresenceLock frontEnd;
    ASSERT_TRUE(frontEnd.hold(dir.localDir(), u"ZV20FrontEnd"_s));
    startRunner({u"--scan-interval-ms"_s, u"100"_s});
    start(gateway, QStringLiteral(GATEWAY_PROGRAM), {});

    // The gateway opens its line about four seconds after its start; what the plant sends
    // before is not read.
    const auto logged = [this](uint8_t command) {
        for (const canmsg20& m : logRecords())
            if (m.command == command)
                return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            plant.sendTelegram(0, maketelegram(0, cc, 255, reportCommand, {1}));
            QThread::msleep(200);
            return logged(reportCommand);
        },
        15s))
        << "the gateway logged nothing";

    plant.sendTelegram(0, maketelegram(0, cc, 255, 150, {5, 9, 0, 0x12, 0, 0x34}));
    plant.sendTelegram(0, maketelegram(0, cc, 255, 16, {0, 0, 0, 0, 0x12, 0x67}));
    // The central control's transport report, which the gateway acknowledges, the block watch
    // announces and the event processing reads back out of the log.
    plant.sendBlock(0, SimBlock{1, cc, blockKindTransport1, transportReport()});
    ASSERT_TRUE(plant.waitUntil(
        [&plant] {
            const std::vector<BlockOutcome> outcomes = plant.blockOutcomes();
            return !outcomes.empty() && (outcomes[0].endReply != 0 || outcomes[0].timedOut);
        },
        10000ms));
    ASSERT_EQ(plant.blockOutcomes()[0].endReply, 33) << "the gateway did not take the block";
    ASSERT_TRUE(waitUntil(
        [this] {
            const std::vector<transport> records = history();
            return records.size() == 2 && records[1].code == 0x72727272;
        },
        15s))
        << "the transport report did not reach the history";
    plant.sendTelegram(0, maketelegram(0, cc, 255, 151, {0, 0, 0, 0x12, 0x67}));
    ASSERT_TRUE(waitUntil(
        [this] {
            const std::vector<transport> records = history();
            return records.size() == 2 && (records[1].flags & transportFlagClosed) != 0;
        },
        15s))
        << "the transport did not reach the history closed";

    const std::vector<canmsg20> log = logRecords();
    const auto telegram = [&log](uint8_t command) {
        for (const canmsg20& m : log)
            if (m.command == command)
                return m;
        return canmsg20{};
    };
    const std::vector<event20> events = recordsOf<event20>(zvpath::join(
        zvpath::join(dir.dataDir(), eventDataFolderName()), eventdbname(telegram(16).time)));
    const auto eventOf = [&events](uint8_t type) {
        uint32_t n = 0;
        while (n < events.size() && events[n].type != type)
            ++n;
        return n;
    };
    const uint32_t blockEvent = eventOf(evBlockTransport1);
    ASSERT_LT(blockEvent, events.size());

    const transport t = history()[1];
    EXPECT_EQ(t.ownoffset, 108u);
    EXPECT_EQ(t.tan, 4711u);
    EXPECT_EQ(t.sendstation, 0x0105);
    EXPECT_EQ(t.deststation, 0x0109);
    // The destination numbers of the start telegram, replaced by those of the report.
    EXPECT_EQ(t.dest[0], 0x010203u);
    EXPECT_EQ(t.dest[1], 0x040506u);
    EXPECT_EQ(double{t.starttime}, double{telegram(16).time});
    EXPECT_EQ(double{t.lasttime}, double{events[blockEvent].time});
    EXPECT_EQ(double{t.endtime}, telegram(151).time);
    EXPECT_EQ(t.eventrecord, blockEvent);
    EXPECT_EQ(t.kind, 18);
    EXPECT_EQ(t.reportversion, 2);
    EXPECT_EQ(t.dest[2], 0x070809u);
    EXPECT_EQ(t.code2, 0x8081);
    EXPECT_EQ(t.error, transportNoError);
    EXPECT_EQ(t.prevlink, 108u);
    EXPECT_EQ(t.nextlink, 0u);
    EXPECT_EQ(t.flags, transportFlagClosed);
    EXPECT_TRUE(
        waitUntil([this] { return fileContent(copyPath()) == fileContent(historyPath()); }, 5s))
        << "the history copy did not follow";
    stopRunner();
}

// A backlog of whole transports in the event files, as a plant produces them one after another:
// start, TAN, the sending station's code, completion and the operator's confirm of the first
// record. Each transport appends two records: its own and the confirmed copy.
constexpr int backlogTransports = 20000;
constexpr uint32_t firstTan = 100000;

ZvDateTime backlogStart() { return encodeDateTime({2015, 3, 1, 6, 0, 0}).value(); }

ZvDateTime eventTime(int transportNo, int step) {
    return backlogStart() + (transportNo * 10 + step) / 86'400.0;
}

QByteArray backlog() {
    std::vector<event20> events;
    const auto add = [&events](uint8_t type, uint16_t address, uint32_t value1, uint32_t value2,
                               ZvDateTime time) {
        event20 e{};
        e.address = address;
        e.type = type;
        e.value1 = value1;
        e.value2 = value2;
        e.time = time;
        e.check = event20CheckByte(e);
        events.push_back(e);
    };
    for (int n = 0; n < backlogTransports; ++n) {
        const uint32_t tan = firstTan + static_cast<uint32_t>(n);
        const uint32_t offset = static_cast<uint32_t>(sizeof(transport)) * (1 + 2 * n);
        add(evTransportStart, 0x0100, 0x0509, 0x00120034, eventTime(n, 0));
        add(evTanAssigned, 0x0100, tan, 0, eventTime(n, 1));
        add(evStationReport, 0x0105, 64, static_cast<uint32_t>(n), eventTime(n, 2));
        add(evTransportDone, 0x0100, tan, 0, eventTime(n, 3));
        add(evConfirm, 5, tan, offset, eventTime(n, 4));
    }
    return QByteArray(reinterpret_cast<const char*>(events.data()),
                      static_cast<qsizetype>(events.size() * sizeof(event20)));
}

TEST_F(PlantSideRun, KilledInTheMiddleOfABacklogAppendsNoTransportTwiceAndLosesNone) {
    writeSettings(QString());
    const QString folder = zvpath::join(dir.dataDir(), eventDataFolderName());
    ASSERT_TRUE(QDir().mkpath(folder));
    placeFile(zvpath::join(folder, eventdbname(backlogStart())), backlog());
    const std::size_t total = 2 * backlogTransports + 1;

    // Killed three times while it works through the backlog, each time further on. A tick
    // writes its 10,000 events' records at once, in a few milliseconds; the pause between ticks
    // leaves the kill time to come before the backlog is done.
    const QStringList fast{u"--event-interval-ms"_s, u"40"_s};
    for (int kill = 1; kill <= 3; ++kill) {
        startRunner(fast);
        const std::size_t mark = total * kill / 4;
        ASSERT_TRUE(waitUntil([&] { return history().size() >= mark; }, 60s));
        runner.kill();
        ASSERT_TRUE(runner.waitForFinished(5000));
        ASSERT_LT(history().size(), total) << "the backlog was done before the kill";
    }
    startRunner(fast);
    ASSERT_TRUE(waitUntil([&] { return history().size() >= total; }, 60s));
    QThread::msleep(500);
    stopRunner();

    const std::vector<transport> records = history();
    ASSERT_EQ(records.size(), total) << "transports appended twice";
    std::map<uint32_t, std::vector<transport>> byTan;
    for (std::size_t i = 1; i < records.size(); ++i) {
        ASSERT_EQ(records[i].ownoffset, i * sizeof(transport));
        byTan[records[i].tan].push_back(records[i]);
    }
    int closedByRepair = 0;
    for (int n = 0; n < backlogTransports; ++n) {
        SCOPED_TRACE(n);
        const std::vector<transport>& chain = byTan[firstTan + static_cast<uint32_t>(n)];
        ASSERT_EQ(chain.size(), 2u) << "a transport is missing or appended twice";
        const transport& first = chain[0];
        const transport& confirmed = chain[1];
        EXPECT_EQ(first.prevlink, first.ownoffset);
        EXPECT_EQ(first.nextlink, confirmed.ownoffset);
        EXPECT_EQ(confirmed.prevlink, first.ownoffset);
        EXPECT_EQ(confirmed.nextlink, 0u);
        EXPECT_EQ(confirmed.flags & (transportFlagClosed | transportFlagConfirmed),
                  transportFlagClosed | transportFlagConfirmed);
        EXPECT_EQ(confirmed.eventrecord, static_cast<uint32_t>(n * 5 + 4));
        // A transport that ran when the program was killed was closed by the start-up repair and
        // keeps that end; every other one is complete.
        if (first.flags == (transportFlagClosed | transportFlagNotArrived)) {
            ++closedByRepair;
            continue;
        }
        EXPECT_EQ(first.flags, transportFlagClosed);
        EXPECT_EQ(first.code, static_cast<uint32_t>(n));
        EXPECT_EQ(double{first.endtime}, eventTime(n, 3));
    }
    EXPECT_LE(closedByRepair, 3);
}

} // namespace
