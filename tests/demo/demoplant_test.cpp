// The demo installation as scripts/demo lays it out and runs it: the hospital's setup file as the
// windows read it, and the first two minutes of its scenario played by plantsim (four times as
// fast) through the real gateway and the main program's plant side into the files the windows
// show: the transport history and the device status file.
#include "platform/presencelock.h"
#include "platform/zvpath.h"
#include "shared/link/setupccrecords.h"
#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupgfxrecord.h"
#include "shared/link/setupindex.h"
#include "shared/link/systemsetupfile.h"
#include "shared/link/zvsetup.h"
#include "shared/model/statusfile.h"
#include "shared/model/transport.h"
#include "shared/model/zvcan.h"
#include "shared/model/zvfahrt.h"
#include "shared/model/zvstatus.h"
#include "shared/services/language.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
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

// The scenario test gives plantsim one --zone argument for each line and looks at zones 1 to 3, so
// these have to change together.
constexpr int lineCount = 3;
// The transports the scenario starts in its first two minutes carry these numbers in the low 24
// bits of their TANs, the zone in the top byte.
constexpr uint32_t firstTan = 0x1001;
// With firstTan this gives the numbers 0x1001 to 0x100F; 0x1010 is the first one left out.
constexpr int firstTwoMinutes = 15;
constexpr int16_t blowerFault = 71;
constexpr uint8_t zoneStopped = 4;
constexpr uint8_t carrierWaiting = 0x01;
// The station the demo's station panel watches: the pharmacy, zone 1 station 4.
constexpr uint16_t panelStation = 0x0104;

// Polls every 20 ms and blocks the thread in between, without running an event loop. The condition
// is tested before the clock, so it gets at least one try, and one more after a sleep that runs
// past the limit. A slow condition can stretch the wait beyond the limit.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Keeps one temporary folder and the three processes that work in it. The folder is declared first
// and therefore destroyed last, after the process objects.
class DemoPlant : public ::testing::Test {
  protected:
    // Also runs after a failed ASSERT in the test body, so no child outlives its test and writes
    // into a folder that is being removed.
    void TearDown() override {
        for (QProcess* p : {&runner, &gateway, &plantsim})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    QString demo() const { return root.path() + u"/demo"_s; }
    QString dataDir() const { return demo() + u"/data/"_s; }
    QString localDir() const { return demo() + u"/public/Velmora/Zelva2x/"_s; }
    QString lineFile() const { return root.path() + u"/plantsim.lines"_s; }

    // Lays out the demo as scripts/demo does, for the lines the line file names.
    void layOut() {
        // A failed ASSERT in a helper returns from the helper alone: the failure is recorded, but
        // the calling test goes on.
        QProcess setup;
        setup.setProcessChannelMode(QProcess::ForwardedChannels);
        setup.start(u"bash"_s, {QStringLiteral(DEMO_SETUP), demo(), lineFile()});
        ASSERT_TRUE(setup.waitForFinished(30000));
        ASSERT_EQ(setup.exitCode(), 0) << "scripts/demo-setup failed";
    }

    void start(QProcess& process, const QString& program, const QStringList& args) {
        // Only the child sees these variables. PUBLIC points it to the demo's own public folder,
        // under which localDir() lies, and the offscreen platform lets it run without a display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PUBLIC"_s, demo() + u"/public"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        process.setProcessEnvironment(env);
        process.start(program, args);
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    void command(const QByteArray& text) {
        // The newline ends the command. QProcess buffers what is written, and as no event loop
        // runs here, the wait is what pushes the bytes into the pipe.
        plantsim.write(text + '\n');
        plantsim.waitForBytesWritten(1000);
    }

    std::vector<transport> history() const {
        // Reads the whole file anew at each call, so a caller that polls sees records added or
        // changed since the last time.
        return recordsIn<transport>(fileContent(zvpath::join(dataDir(), historyFileName())));
    }

    zvstatus status(uint16_t id) const {
        // The file is an array of records indexed by device number: station 0x0104 is record 260,
        // at 260 times the record size. If the file cannot be opened, the record stays zeroed and
        // shows no flag, which suits polling before the first write.
        QFile file(zvpath::join(dataDir(), statusFileName()));
        zvstatus s{};
        if (file.open(QIODevice::ReadOnly) && file.seek(qint64(id) * qint64(sizeof s)))
            file.read(reinterpret_cast<char*>(&s), sizeof s);
        return s;
    }

    bool logged(uint8_t command) const {
        // Opens the log afresh and walks it from the first record, so each call also sees what was
        // logged since the last one.
        TZVCAN log;
        log.init(dataDir(), 0);
        canmsg20 m{};
        for (ZvResult r = log.readcan(m, CanReadMode::First); r == ZvResult::Done;
             r = log.readcan(m, CanReadMode::Next))
            if (m.command == command)
                return true;
        return false;
    }

    QTemporaryDir root;
    QProcess plantsim;
    QProcess runner;
    QProcess gateway;
};

TEST_F(DemoPlant, SetupNamesEveryDeviceAndPlacesItIn3D) {
    QFile lines(lineFile());
    ASSERT_TRUE(lines.open(QIODevice::WriteOnly));
    // No plant runs in this test; the setup script just needs a line file with an entry for each
    // of the three lines.
    lines.write("LINE 0 /dev/null\nLINE 1 /dev/null\nLINE 2 /dev/null\n");
    lines.close();
    layOut();

    SystemSetupFile file(dataDir());
    ASSERT_EQ(file.opensetup(), SetupFileState::Loaded);
    const IniDocument& setup = file.document();
    TLanguage language;
    TSetup tables(dataDir(), language);
    ASSERT_EQ(tables.loadsetup(), SetupFileState::Loaded);

    int devices = 0;
    int zones = 0;
    QSet<QString> names;
    for (int n = 1; n < setupfile::devindexcount(setup); ++n) {
        const QString section = setupfile::readdevindex(setup, n);
        SCOPED_TRACE(section.toStdString());
        const int32_t typ = setupfile::readsectiontyp(setup, section);
        if (typ == 3)
            continue;
        const gfxdata gfx = setupfile::readgfx(setup, section);
        const QString name = QString::fromUtf16(gfx.gfxname);
        EXPECT_TRUE(gfx.exist3d);
        EXPECT_TRUE(gfx.useName);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_FALSE(names.contains(name)) << "two devices named " << name.toStdString();
        // Zones and devices share this set, so a zone may not carry the name of a device either.
        names.insert(name);
        for (const int32_t v : {gfx.pos3dx, gfx.pos3dy, gfx.pos3dz})
            EXPECT_TRUE(v >= -1000 && v <= 1000);
        if (typ == 4) {
            ++zones;
            EXPECT_EQ(setupfile::readzone(setup, section).cc, 1);
            continue;
        }
        ++devices;
        // Every device's tube leads somewhere, and the device sits where its section says.
        const auto steps = std::count_if(std::begin(gfx.wp), std::end(gfx.wp), [](gfxpoint p) {
            return p.x != 0 || p.y != 0 || p.z != 0;
        });
        EXPECT_GT(steps, 0);
        // Round trip: the section name built from the record must be the section it was read from.
        // The high byte of devnr is the zone and the low byte the station, so 0x0104 gives 1 and
        // 4.
        const zvdevice device = setupfile::readdevice(setup, section);
        EXPECT_EQ(setupfile::sectionname(device.cc, device.devnr >> 8, device.devnr & 0xFF),
                  section);
        // A station is a destination: its user carries the name it shows in 3D.
        const user u = tables.getuserbydev(device.devnr);
        // The user is looked up for every device, but must be valid only for types from 20 up,
        // which count as stations here.
        if (device.typ >= 20) {
            EXPECT_TRUE(u.valid);
            EXPECT_EQ(tables.getdevname(u.dest), name);
        }
    }
    EXPECT_EQ(zones, 3);
    EXPECT_GE(devices, 25);
    EXPECT_EQ(fileContent(localDir() + u"ZV2X.ini"_s).contains("Language=0"), true);
}

TEST_F(DemoPlant, ScenarioReachesTheHistoryAndTheStatusFile) {
    plantsim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // What the plant received, kept out of the pipe, which would fill and stall the plant.
    plantsim.setStandardOutputFile(root.path() + u"/plantsim.log"_s);
    plantsim.start(QStringLiteral(PLANTSIM_PROGRAM),
                   {u"--lines"_s, QString::number(lineCount), u"--line-file"_s, lineFile(),
                    u"--zone"_s, u"0=1"_s, u"--zone"_s, u"1=2"_s, u"--zone"_s, u"2=3"_s,
                    u"--fast"_s, u"4"_s});
    ASSERT_TRUE(plantsim.waitForStarted(5000));
    ASSERT_TRUE(waitForFile(lineFile()));
    // The file can exist before it is complete. Three newlines mean that all lines are written,
    // and layOut() must not read it earlier.
    ASSERT_TRUE(waitUntil([this] { return fileContent(lineFile()).count('\n') == lineCount; }, 5s));
    layOut();

    // A local, so it lives until the test ends; it is taken before the runner and the gateway
    // start.
    PresenceLock frontEnd;
    ASSERT_TRUE(frontEnd.hold(localDir(), u"ZV20FrontEnd"_s));
    const QString ready = root.path() + u"/runner.ready"_s;
    start(runner, QStringLiteral(PLANTSIDE_RUNNER),
          {u"--scan-interval-ms"_s, u"100"_s, u"--ready"_s, ready});
    ASSERT_TRUE(waitForFile(ready)) << "the plant side did not start";
    start(gateway, QStringLiteral(GATEWAY_PROGRAM), {});
    // The gateway opens its lines a few seconds after its start; the day begins once it reads.
    constexpr uint8_t reportCommand = 40;
    // The condition itself sends the telegram, again on each pass, because one sent before the
    // gateway reads its lines would not be logged. The 40 in the text is reportCommand and has to
    // change with it. Starting the script earlier could cost the first transports.
    ASSERT_TRUE(waitUntil(
        [&] {
            command("line 2");
            command("telegram 0 255 40 1");
            QThread::msleep(200);
            return logged(reportCommand);
        },
        20s))
        << "the gateway logged nothing";
    command("script " + (demo() + u"/plantsim.script"_s).toLocal8Bit());

    // Passing faults are looked for while the transports run.
    bool waited = false;
    // These flags latch: once seen, a state stays noted even if the next poll finds it gone.
    bool zoneErrorShown = false;
    bool zoneStopShown = false;
    // Keyed by transport number, so reading the same history again on each poll does not count a
    // transport twice.
    std::map<uint32_t, transport> done;
    const auto seen = [&] {
        waited = waited || (status(panelStation).status & carrierWaiting) != 0;
        for (const uint16_t zone : {1, 2, 3}) {
            // The zone's head is device 254 of the zone: for zone 1 that is 0x01FE, record 510.
            const zvstatus head = status(static_cast<uint16_t>(zone << 8 | 254));
            zoneErrorShown = zoneErrorShown || (head.zonesummary & 1 && head.zonestate == 5);
            zoneStopShown = zoneStopShown || head.zonestate == zoneStopped;
        }
        // The mask drops the zone byte: a TAN of 0x02001003 gives 0x1003, which lies in the range.
        // Records not yet closed are passed over and picked up by a later poll.
        for (const transport& t : history())
            if (const uint32_t n = t.tan & 0xFFFFFF; t.ownoffset != 0 && n >= firstTan &&
                                                     n < firstTan + firstTwoMinutes &&
                                                     (t.flags & transportFlagClosed))
                done[n] = t;
        return done.size() == firstTwoMinutes && waited && zoneErrorShown && zoneStopShown;
    };
    // Two minutes at four times the speed take about 30 s, so the limit leaves as much again. The
    // result is ignored because the checks below say which part is missing.
    waitUntil(seen, 60s);
    EXPECT_EQ(done.size(), size_t(firstTwoMinutes)) << "transports missing from the history";
    EXPECT_TRUE(waited) << "no carrier waited at the pharmacy";
    EXPECT_TRUE(zoneErrorShown) << "no zone head reported its error";
    EXPECT_TRUE(zoneStopShown) << "no zone head reported its stop";

    TLanguage language;
    TSetup setup(dataDir(), language);
    ASSERT_EQ(setup.loadsetup(), SetupFileState::Loaded);
    int zoneErrors = 0;
    int wrongDestinations = 0;
    int aborted = 0;
    for (const auto& [tan, t] : done) {
        SCOPED_TRACE(tan);
        const bool arrived = (t.flags & transportFlagNotArrived) == 0;
        // A transport that did not arrive is checked for its first two destinations only; one that
        // arrived must have a name for all four.
        for (int k = 0; k < (arrived ? 4 : 2); ++k)
            EXPECT_FALSE(setup.getdevname(static_cast<int32_t>(t.dest[k])).startsWith(u'#'))
                << "destination " << k << " has no name";
        // Each comparison adds 0 or 1. An arrived transport counts as wrongly delivered when
        // dest[2] and dest[3] differ; one that did not arrive counts as aborted instead, so the
        // two never overlap.
        zoneErrors += t.error == blowerFault;
        wrongDestinations += arrived && t.dest[2] != t.dest[3];
        aborted += !arrived;
    }
    EXPECT_EQ(zoneErrors, 1);
    EXPECT_EQ(wrongDestinations, 1);
    EXPECT_EQ(aborted, 1);
    // Asks the plant to end by itself; TearDown() kills whatever still runs.
    command("quit");
}

} // namespace
