/*
 * Runs the real gateway program as a child process against a simulated plant and judges it from
 * outside: by the message log, the telegrams the plant receives, the presence marks and the exit
 * code. SetUp writes the settings and holds the main program's presence. A test that needs traffic
 * then starts the gateway and waits in reportOnBothLinesUntilLogged, since reports sent before the
 * lines are open are lost. The last test kills the gateway under numbered traffic and accounts for
 * the numbers on both sides of the restart.
 */
#include "apps/gateway/controlfile.h"
#include "platform/presencelock.h"
#include "platform/zvpath.h"
#include "shared/link/sendqueue.h"
#include "shared/model/logfilename.h"
#include "shared/model/zvcan.h"
#include "shared/services/inidocument.h"
#include "tests/plantsim/plantsim.h"
#include "tests/support/testdatadir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <set>
#include <vector>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr uint8_t plantCommand = 40; // a report the gateway only logs
constexpr uint8_t ccAddress = 255;
constexpr uint8_t pcAddress = 0;

// The gateway as the main program starts it on the online PC: two zones on COM1 and COM2, which
// are the lines of a simulated plant, and the main program's presence held by the test.
class GatewayProgramRun : public ::testing::Test {
  protected:
    void SetUp() override {
        writeSettings(u"[Zone1]\r\nCom=1\r\n[Zone2]\r\nCom=2\r\n[ComPorts]\r\nCOM1="_s +
                      plant.devicePath(0) + u"\r\nCOM2="_s + plant.devicePath(1) + u"\r\n"_s);
        // Without this presence the gateway would end itself after five missed control ticks.
        ASSERT_TRUE(frontEnd.hold(dir.localDir(), u"ZV20FrontEnd"_s));
    }

    void TearDown() override {
        // A failed ASSERT leaves a test early with the gateway still running; it must not live on
        // into the next test.
        if (gateway.state() != QProcess::NotRunning) {
            gateway.kill();
            gateway.waitForFinished(5000);
        }
    }

    void writeSettings(const QString& sections) {
        const QString ini = u"[Directorys]\r\nDatafolder="_s + dir.dataDir() + u"\r\n"_s + sections;
        // The file is replaced as a whole, and it closes at the end of this function, so its
        // content is written out before a gateway starts.
        QFile file(zvpath::join(dir.localDir(), u"ZV2X.ini"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini.toUtf8());
    }

    void startGateway() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Leads the child to the test's folder instead of the one of the machine.
        env.insert(u"PUBLIC"_s, dir.publicFolder());
        // Lets Qt run without a display.
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        gateway.setProcessEnvironment(env);
        gateway.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        gateway.start(QStringLiteral(GATEWAY_PROGRAM), {});
        // Says only that the process exists; its lines open some seconds later.
        ASSERT_TRUE(gateway.waitForStarted(5000));
    }

    // Every record of the message log, read as other programs read it.
    std::vector<canmsg20> logRecords() {
        // A new reader for each call, so the log is read from its first record again. The loop
        // stops at the first result other than Done, so a read error also just ends the list.
        TZVCAN log;
        log.init(dir.dataDir(), 0);
        std::vector<canmsg20> records;
        canmsg20 m{};
        for (ZvResult r = log.readcan(m, CanReadMode::First); r == ZvResult::Done;
             r = log.readcan(m, CanReadMode::Next))
            records.push_back(m);
        return records;
    }

    std::vector<canmsg20> plantReports() {
        std::vector<canmsg20> reports;
        for (const canmsg20& m : logRecords())
            if (m.command == plantCommand)
                reports.push_back(m);
        return reports;
    }

    static bool hasReportFrom(const std::vector<canmsg20>& reports, int line) {
        for (const canmsg20& m : reports)
            if (canLine(m) == line)
                return true;
        return false;
    }

    // The plant reports on both lines until the log holds a report of each: the gateway opens
    // its lines about four seconds after its start, and what arrives before is not read.
    bool reportOnBothLinesUntilLogged(std::chrono::milliseconds patience = 15s) {
        const auto until = std::chrono::steady_clock::now() + patience;
        uint8_t round = 0;
        while (std::chrono::steady_clock::now() < until) {
            // The first data byte names the line really used, so a test can compare it with the
            // port and zone in the log. The zone is sent as 0, because the gateway has to fill it
            // in from the port.
            for (int line = 0; line < 2; ++line)
                plant.sendTelegram(line, maketelegram(0, ccAddress, pcAddress, plantCommand,
                                                      {uint8_t(line), round}));
            ++round;
            QThread::msleep(300);
            const std::vector<canmsg20> reports = plantReports();
            if (hasReportFrom(reports, 0) && hasReportFrom(reports, 1))
                return true;
            if (gateway.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }

    // Destruction runs in reverse order: the gateway process goes first, while the presence, the
    // lines and the folder it uses still exist.
    TestDataDir dir;
    PlantSim plant{2};
    PresenceLock frontEnd;
    QProcess gateway;
};

TEST_F(GatewayProgramRun, LinesOfBothPortsAreLoggedWithTheirZonePortAndFlags) {
    startGateway();
    ASSERT_TRUE(reportOnBothLinesUntilLogged());

    const std::vector<canmsg20> reports = plantReports();
    for (const canmsg20& m : reports) {
        SCOPED_TRACE(int(m.data[1]));
        const int line = m.data[0];
        ASSERT_LT(line, 2);
        EXPECT_EQ(canLine(m), line) << "logged with the wrong port index";
        EXPECT_EQ(m.zone, line + 1) << "logged with another port's zone";
        EXPECT_EQ(m.flags, 0) << "a clean line logged as damaged";
        EXPECT_EQ(m.sender, ccAddress);
        EXPECT_EQ(m.length, 2);
    }
}

TEST_F(GatewayProgramRun, QueuedTelegramGoesOutOnTheLineOfItsZone) {
    startGateway();
    ASSERT_TRUE(reportOnBothLinesUntilLogged());

    SendQueue queue(dir.dataDir());
    canmsg20 telegram = maketelegram(2, pcAddress, 1, 50, {7, 8, 9});
    ASSERT_EQ(queue.sendcan(telegram, true), ZvResult::Done);

    const auto sentOn = [this](int line) {
        for (const SimReceived& r : plant.received())
            if (r.line == line && r.msg.command == 50)
                return true;
        return false;
    };
    ASSERT_TRUE(plant.waitUntil([&] { return sentOn(1); }, 5000ms));
    EXPECT_FALSE(sentOn(0)) << "zone 2's telegram went out on zone 1's line";
    for (const SimReceived& r : plant.received())
        if (r.msg.command == 50) {
            EXPECT_EQ(r.msg.receiver, 1);
            EXPECT_EQ(std::vector<uint8_t>(r.msg.data, r.msg.data + r.msg.length),
                      (std::vector<uint8_t>{7, 8, 9}));
        }
}

TEST_F(GatewayProgramRun, CloseRequestEndsTheGatewayWithinASecond) {
    startGateway();
    ASSERT_TRUE(reportOnBothLinesUntilLogged());
    ASSERT_TRUE(windowPresent(dir.localDir(), u"Bivex"_s));

    const QString control = zvpath::join(dir.localDir(), QString::fromUtf16(ControlFile::fileName));
    ASSERT_TRUE(IniDocument::update(control, [](IniDocument& ini) {
        ini.writeBool(QString::fromUtf16(ControlFile::section),
                      QString::fromUtf16(ControlFile::closeKey), true);
    }));
    // Control ticks come every 500 ms, so the request is seen within half a second and the rest is
    // left for closing down.
    ASSERT_TRUE(gateway.waitForFinished(1000)) << "close=True did not end the gateway in time";
    EXPECT_EQ(gateway.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(gateway.exitCode(), 0);
    EXPECT_FALSE(windowPresent(dir.localDir(), u"Bivex"_s));
}

TEST_F(GatewayProgramRun, SigtermEndsTheGatewayNormally) {
    startGateway();
    ASSERT_TRUE(reportOnBothLinesUntilLogged());

    // An unhandled SIGTERM would show as CrashExit, so NormalExit proves that the gateway catches
    // it and leaves in its own way.
    gateway.terminate();
    ASSERT_TRUE(gateway.waitForFinished(5000));
    EXPECT_EQ(gateway.exitStatus(), QProcess::NormalExit) << "SIGTERM killed the gateway";
    EXPECT_EQ(gateway.exitCode(), 0);
}

TEST_F(GatewayProgramRun, MainProgramGoneEndsTheGateway) {
    startGateway();
    ASSERT_TRUE(reportOnBothLinesUntilLogged());

    // To the gateway a released lock looks like the end of the main program. Five ticks take about
    // 2.5 s of the 5 s allowed.
    frontEnd.release();
    // Five missed control ticks of 500 ms.
    ASSERT_TRUE(gateway.waitForFinished(5000));
    EXPECT_EQ(gateway.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(gateway.exitCode(), 0);
}

TEST_F(GatewayProgramRun, MissingSettingsFileEndsAtOnceWithItsReason) {
    QFile::remove(zvpath::join(dir.localDir(), u"ZV2X.ini"_s));
    // startGateway is not used because it forwards the child's error output; here the text has to
    // be read back.
    gateway.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PUBLIC"_s, dir.publicFolder());
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    gateway.setProcessEnvironment(env);
    gateway.start(QStringLiteral(GATEWAY_PROGRAM), {});
    ASSERT_TRUE(gateway.waitForFinished(5000));
    EXPECT_NE(gateway.exitCode(), 0);
    EXPECT_TRUE(gateway.readAllStandardError().contains("ZV2x.ini not found!"));
    EXPECT_FALSE(windowPresent(dir.localDir(), u"Bivex"_s));
}

// Numbered traffic both ways: reports of the plant on both lines, and telegrams of the PC to the
// stations of both zones through the send files.
class NumberedTraffic {
  public:
    // Differs from plantCommand, so the reports of the start-up phase do not mix into the numbered
    // ones.
    static constexpr uint8_t reportCommand = 41;
    static constexpr uint8_t sendCommand = 50;

    NumberedTraffic(PlantSim& plant, const QString& dataDir) : plant(plant), queue(dataDir) {}

    // Can be called repeatedly: the numbers run on from the last call. A number is sent high byte
    // first, 300 as 1 and 44. With at most 100 rounds a second, the 9.3 s used by the test stay
    // far below the wrap at 65536.
    void runFor(std::chrono::milliseconds span) {
        const auto until = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < until) {
            for (int line = 0; line < 2; ++line)
                plant.sendTelegram(
                    line, maketelegram(0, ccAddress, pcAddress, reportCommand,
                                       {uint8_t(line), uint8_t(reports >> 8), uint8_t(reports)}));
            ++reports;
            // While the gateway is away nothing takes the telegram; that is not what is tested.
            canmsg20 telegram = maketelegram(uint8_t(1 + sent % 2), pcAddress, 1, sendCommand,
                                             {uint8_t(sent >> 8), uint8_t(sent)});
            // Even numbers are for zone 1, odd ones for zone 2.
            queue.sendcan(telegram, true);
            ++sent;
            QThread::msleep(10);
        }
    }

    PlantSim& plant;
    SendQueue queue;
    uint16_t reports = 0;
    uint16_t sent = 0;
};

// The numbers of the plant's reports that one line got into the log, in log order; damaged
// records are counted apart.
struct LoggedReports {
    std::vector<int> numbers;
    int damaged = 0;
};

TEST_F(GatewayProgramRun, KilledInTheMiddleOfTrafficLosesNoRecordAndRepeatsNoTelegram) {
    startGateway();
    ASSERT_TRUE(reportOnBothLinesUntilLogged());
    // The lines are known to be open by now, which is why report 0 must be in the log for both of
    // them.
    NumberedTraffic traffic(plant, dir.dataDir());
    traffic.runFor(2s);
    // A kill gives the gateway no chance to finish a write or to note what it has sent.
    gateway.kill();
    ASSERT_TRUE(gateway.waitForFinished(5000));
    traffic.runFor(300ms);
    startGateway();
    // The new gateway opens its lines about four seconds after its start.
    traffic.runFor(7s);
    // Leaves time to log and send what the last rounds produced.
    QThread::msleep(1500);

    // The files hold fixed-size records end to end, so a size that is no multiple of one shows a
    // half-written record.
    QDir logFolder(zvpath::join(dir.dataDir(), canDataFolderName()));
    for (const QFileInfo& file : logFolder.entryInfoList(QDir::Files))
        EXPECT_EQ(file.size() % qint64(sizeof(canmsg20)), 0)
            << "a torn record in " << qPrintable(file.fileName());

    std::array<LoggedReports, 2> logged;
    for (const canmsg20& m : logRecords()) {
        // The zone test also keeps the index zone - 1 inside the two entries.
        if (m.command != NumberedTraffic::reportCommand || m.zone < 1 || m.zone > 2)
            continue;
        LoggedReports& line = logged[m.zone - 1u];
        // A damaged report may carry a wrong number, so it is counted and its number left out.
        if (m.flags != 0 || m.length != 3) {
            ++line.damaged;
            continue;
        }
        line.numbers.push_back(m.data[1] << 8 | m.data[2]);
    }
    for (int line = 0; line < 2; ++line) {
        SCOPED_TRACE(line);
        const std::vector<int>& numbers = logged[size_t(line)].numbers;
        // At most the line the old gateway was reading when it died, and its rest that the new
        // one found on the line.
        EXPECT_LE(logged[size_t(line)].damaged, 2);
        ASSERT_FALSE(numbers.empty());
        EXPECT_EQ(numbers.front(), 0) << "a report read before the kill is missing";
        EXPECT_EQ(numbers.back(), traffic.reports - 1) << "a report after the restart is missing";
        int gaps = 0;
        // Counts places, not missing numbers: 100, 101, 350 is one gap. The one allowed is the
        // stretch between the kill and the moment the new gateway has its lines open.
        for (size_t k = 1; k < numbers.size(); ++k) {
            ASSERT_GT(numbers[k], numbers[k - 1]) << "report " << numbers[k] << " logged twice";
            gaps += numbers[k] != numbers[k - 1] + 1;
        }
        EXPECT_LE(gaps, 1) << "reports lost outside the time the gateway was away";
    }

    std::set<int> transmitted;
    int gatewayTelegrams = 0;
    for (const SimReceived& r : plant.received()) {
        if (r.msg.command != NumberedTraffic::sendCommand)
            continue;
        ++gatewayTelegrams;
        // insert returns false in second for a number seen before, whether one gateway repeated it
        // or the new one sent again what the old one had already sent.
        EXPECT_TRUE(transmitted.insert(r.msg.data[0] << 8 | r.msg.data[1]).second)
            << "telegram " << (r.msg.data[0] << 8 | r.msg.data[1]) << " sent twice";
    }
    // Keeps the test from passing with hardly any telegrams sent.
    EXPECT_GT(gatewayTelegrams, 100);
}

} // namespace
