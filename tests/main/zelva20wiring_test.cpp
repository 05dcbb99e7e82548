// Zelva20 on an online PC with everything wired: the plant side feeds the counters, the e-mail
// notifications and the customer sample module, and the mass confirm runs on the history.
#include "apps/main/canscan.h"
#include "apps/main/dravikmodul.h"
#include "apps/main/eventtable.h"
#include "apps/main/morvekcounter.h"
#include "apps/main/plantside.h"
#include "apps/main/zelva20program.h"
#include "shared/link/setupuserrecord.h"
#include "shared/link/systemsetupfile.h"
#include "shared/model/statusfile.h"
#include "shared/plant/confirmall.h"
#include "shared/plant/exchangefiles.h"
#include "shared/plant/historylock.h"
#include "shared/services/inidocument.h"
#include "shared/services/language.h"
#include "tests/main/coreapplication.h"
#include "tests/main/messengersmtpserver.h"
#include "tests/main/scantest.h"
#include "tests/main/shelltest.h"
#include "tests/support/testdatadir.h"
#include "tests/support/transportrecords.h"

#include <QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The zone is in the high byte and the address within it in the low byte, as in mixerDevice:
// 0x0300 is zone 3, address 0.
constexpr uint16_t zoneAddress = 0x0300;
constexpr uint32_t tanNumber = 4711;
constexpr uint32_t start0509 = 0x0509;        // from station 5 to station 9
constexpr uint32_t destinations = 0x00120034; // first destination 0x34, second 0x12
constexpr int32_t notifiedDestination = 0x12; // the user of the arrival mail's first stage
constexpr uint16_t mixerDevice = 0x0311;      // zone 3, address 17: the mixer "M1"

class Wiring : public ::testing::Test {
  protected:
    Wiring() { coreApplication(); }

    void SetUp() override {
        // The server has to run before the settings are written, because they include the port it
        // listens on.
        ASSERT_TRUE(server.start());
        writeSettings();
        user u = setupfile::defaultuser(0);
        // Ties the mail address to the destination used in the arrival test; with another number
        // the arrival there would find no user to write to.
        u.dest = notifiedDestination;
        u.dev = 0x0305;
        u.name = u"Labor";
        u.email = u"lab@example.org";
        u.sendemail = 1;
        u.valid = true;
        ASSERT_TRUE(SystemSetupFile::edit(
            dir.dataDir(), [&](IniDocument& setup) { setupfile::writeuser(setup, u); }));
        // Each test starts from reset status files, before any program is created on the folder.
        ASSERT_EQ(status.resetstatusfiles(), ZvResult::Done);
    }

    // An online PC (zone 1 on a port) with the counter feature, error mails to the loopback
    // server and the customer module with one mixer.
    void writeSettings() {
        ASSERT_TRUE(
            IniDocument::update(zvpath::join(dir.localDir(), u"ZV2X.ini"_s), [&](IniDocument& ini) {
                ini.writeString(u"Directorys"_s, u"Datafolder"_s, dir.dataDir());
                ini.writeBool(u"exists"_s, u"exists"_s, true);
                ini.writeInteger(u"Program"_s, u"Language"_s, 0);
                ini.writeInteger(u"Zone1"_s, u"Com"_s, 1);
                ini.writeBool(u"Others"_s, u"morvekcount"_s, true);
                ini.writeInteger(u"Communication"_s, u"errormail"_s, 1);
                ini.writeString(u"Communication"_s, u"smtpserver"_s, u"127.0.0.1"_s);
                ini.writeInteger(u"Communication"_s, u"smtpport"_s, server.port());
                ini.writeString(u"Communication"_s, u"smtpsendemail"_s, u"zelva@example.org"_s);
                ini.writeString(u"Communication"_s, u"errormailadr"_s, u"ops@example.org"_s);
                ini.writeBool(u"modul0"_s, u"modul0"_s, true);
                ini.writeInteger(u"modul0"_s, u"mischeranz"_s, 1);
                ini.writeString(u"modul0"_s, u"mischer0"_s, u"M1"_s);
                // Only the address within the zone is stored: 0x0311 & 0xFF is 0x11, that is 17.
                ini.writeInteger(u"modul0"_s, u"mischerdev0"_s, mixerDevice & 0xFF);
            }));
    }

    // Builds the program up to the point where its start-up would begin ticking. The callbacks
    // hold the fixture's this pointer, so the program must not outlive the fixture; the tests keep
    // it in a local unique_ptr.
    std::unique_ptr<Zelva20Program> make() {
        Zelva20Ui ui;
        ui.notice = [this](const QString& text) { notices << text; };
        ui.offerCounter = [this] { ++counterOffered; };
        ui.askConfirmAll = [this] {
            ++confirmQuestions;
            return confirmAnswer;
        };
        ui.confirmAllDone = [this](const QString& text) { confirmReports << text; };
        Zelva20Options options;
        // Short mail intervals, so that a check, an arrival step and even a retry fit well within
        // the tests' ten-second waits.
        options.mailTiming.firstCheck = 20ms;
        options.mailTiming.arrivalStep = 20ms;
        options.mailTiming.retry = 100ms;
        auto program = std::make_unique<Zelva20Program>(ui, folder.path(), language, options);
        EXPECT_EQ(program->FormCreate(), CreateOutcome::Run);
        program->FormActivate();
        // From here on the start-up moves only when a test calls StartupTimer() itself, which lets
        // it stop between two steps.
        program->Startup.stop();
        return program;
    }

    // Ticks the start-up up to and with the plant link's step.
    static void startPlantSide(Zelva20Program& program) {
        // The comparison includes PlantLink, so the loop ends only once the step has moved past it
        // and program.link() can be used by event().
        while (program.startup().step() <= StartupSequence::PlantLink)
            program.StartupTimer();
    }

    // An event as the first scanner writes it, some seconds ago.
    static void event(Zelva20Program& program, uint8_t type, uint16_t address, uint32_t value1,
                      uint32_t value2, double secondsAgo) {
        // Fields not set below stay zero.
        event20 e{};
        e.type = type;
        e.address = address;
        e.value1 = value1;
        e.value2 = value2;
        // Callers pass falling values, such as 5, 4, 3, 2, so that the times rise in the order of
        // writing.
        e.time = zvclock::now() - secondsAgo * scantest::oneSecond;
        ASSERT_EQ(program.link()->writeevent(e), ZvResult::Done);
    }

    // Ends the scanner threads before the program goes: a scanner destroyed while its thread is
    // still starting calls into a half-destroyed object (see the report on TCANscan).
    static void stopScanners(Zelva20Program& program) {
        TCANscan* scan = program.plantSide()->canscan();
        // The request to stop has to come before the waiting, since wait() returns only when the
        // thread has ended.
        scan->StopScanning();
        // The casts give the list one element type. Either scanner may be null, if it has not been
        // created.
        for (QThread* thread :
             {static_cast<QThread*>(scan->scan1()), static_cast<QThread*>(scan->scan2())})
            if (thread != nullptr)
                thread->wait();
    }

    QString counterFile() const { return zvpath::join(dir.dataDir(), u"MorvekCounter.dat"_s); }

    // Goes by the recipients given to the server in the SMTP dialogue, not by the mail's text. An
    // empty list means nothing has arrived yet, which is what the waiting loops test for.
    QList<ReceivedMail> mailsTo(const QString& address) const {
        QList<ReceivedMail> result;
        for (const ReceivedMail& mail : server.mails())
            if (mail.rcptTo.contains(address))
                result << mail;
        return result;
    }

    // Comes first because the server's mailbox and the status files take their paths from it
    // during construction, and it has to outlast them.
    TestDataDir dir;
    StubProgramFolder folder;
    TLanguage language;
    SmtpServer server{dir.root() + u"mailbox"_s};
    StatusFiles status{dir.dataDir()};
    QStringList notices;
    int counterOffered = 0;
    int confirmQuestions = 0;
    // Yes by default; the mass confirm test switches it between its calls.
    bool confirmAnswer = true;
    QStringList confirmReports;
};

} // namespace

// Covers the way from a written event through the plant side to the counter's two files.
TEST_F(Wiring, CounterTelegramEventReachesTheCounterFile) {
    std::unique_ptr<Zelva20Program> program = make();
    startPlantSide(*program);
    ASSERT_NE(program->counter(), nullptr);
    EXPECT_EQ(program->counter()->counterFilePath(), counterFile());
    // D0 = 0: zone 3's counter gets 10 and 123; D0 = 1: zone 4's counter is reset; D0 = 2: the
    // counters' state 1. The log holds the program start, the reset and the state.
    event(*program, evCounter, 0x0306, 0x0300, 0x000A007B, 3);
    // The low byte of value1 is D0, so the three events carry 0, 1 and 2; in 0x0102 the byte above
    // it is the state 1. The first event's value2, 0x000A007B, splits into 0x000A = 10 and 0x007B
    // = 123.
    event(*program, evCounter, 0x0406, 0x0001, 0, 2);
    event(*program, evCounter, 0x0306, 0x0102, 0, 1);
    const QString logFile = zvpath::join(dir.dataDir(), u"MorvekCounterLog.txt"_s);
    // Each log entry holds one arrow, so counting arrows counts entries.
    const auto entries = [&] {
        return QString::fromUtf8(fileContent(logFile))
            .count(QString::fromUtf16(TMorvekCounter::arrow));
    };
    ASSERT_TRUE(runUntil([&] { return entries() >= 3; }, 5s)) << entries();
    // The wait accepts three or more; this check rejects an extra entry, such as one for the plain
    // count of the first event.
    EXPECT_EQ(entries(), 3);
    EXPECT_TRUE(fileContent(counterFile()).contains("3\t10\t123\t"))
        << fileContent(counterFile()).toStdString();
}

// The four events build on each other: the start names the destinations, the next event gives the
// transport its TAN, and the mail request refers to it by that TAN alone. The user set up in SetUp
// has destination 0x12, the upper half of 0x00120034.
TEST_F(Wiring, ArrivalAskedForByTheCentralControlReachesTheMessenger) {
    std::unique_ptr<Zelva20Program> program = make();
    startPlantSide(*program);
    ASSERT_NE(program->messenger(), nullptr);
    event(*program, evTransportStart, zoneAddress, start0509, destinations, 5);
    event(*program, evTanAssigned, zoneAddress, tanNumber, 0, 4);
    // Has to carry the same TAN as the event before it, 4711, as nothing else here links the
    // request to the transport.
    event(*program, evArrivalMail, zoneAddress, tanNumber, 0, 3);
    event(*program, evZoneState, zoneAddress, 6, 0, 2);
    ASSERT_TRUE(runUntil([&] { return !mailsTo(u"lab@example.org"_s).isEmpty(); }, 10s))
        << "sent " << program->messenger()->counts().sent << ", failed "
        << program->messenger()->counts().failedAttempts;
}

// Emits the scanner's signal by hand, so only the connection from the scanner to the error mail is
// tested, not how the scanner notices the news.
TEST_F(Wiring, DeviceNewsOfTheStatusScannerTriggerTheErrorMail) {
    std::unique_ptr<Zelva20Program> program = make();
    startPlantSide(*program);
    TCANscan* scan = program->plantSide()->canscan();
    // The second scanner is there only after this tick, as the assertion below requires.
    scan->PollerTimer();
    ASSERT_NE(scan->scan2(), nullptr);
    zvstatus head{};
    // 2 * 256 + 254 is 0x02FE: 2 in the high byte, 254 in the low one. The second record repeats
    // the id so that both describe the same device.
    head.id = uint16_t(2 * 256 + 254);
    head.written = 1;
    head.zonestate = 3;
    zvstatus2 head2{};
    head2.id = head.id;
    head2.zonestate2 = 13;
    // Both records are on disk before the signal is emitted, so that a reader set off by it finds
    // them.
    ASSERT_EQ(status.writestatus(head), ZvResult::Done);
    ASSERT_EQ(status.writestatus2(head2), ZvResult::Done);
    Q_EMIT scan->scan2()->errorMailWanted(1);
    // The recipient is the errormailadr of the settings, not the user's address from SetUp.
    EXPECT_TRUE(runUntil([&] { return !mailsTo(u"ops@example.org"_s).isEmpty(); }, 10s));
    stopScanners(*program);
}

TEST_F(Wiring, BottleOfAMixerReachesTheBottleList) {
    std::unique_ptr<Zelva20Program> program = make();
    startPlantSide(*program);
    ASSERT_NE(program->dravik(), nullptr);
    EXPECT_TRUE(program->dravik()->loaded());
    CanLogWriter writer{dir.dataDir()};
    program->plantSide()->canscan()->PollerTimer();
    const QString list = exchangefiles::bottleListPath(dir.dataDir());
    // The status scanner handles only what comes after its start, which the test cannot see: the
    // bottle is reported until it is in the list.
    EXPECT_TRUE(runUntil(
        [&] {
            // The data bytes 0x12 and 0x34 come back as the bottle "1234", and device 17 in zone 3
            // is the one the settings call "M1". The time is renewed on every try, so that at some
            // point it lies after the scanner's start.
            canmsg20 t = scantest::telegram(3, mixerDevice & 0xFF, 0, 55, {160, 0x12, 0x34, 0, 1});
            t.time = zvclock::now();
            EXPECT_EQ(writer.writecanlog(t), ZvResult::Done);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            const auto bottle = exchangefiles::readBottle(list, u"1234"_s, nullptr);
            // While the bottle is not in the list the result is empty, so it is tested before it
            // is used.
            return bottle && bottle->mixerId == u"M1"_s;
        },
        10s));
    stopScanners(*program);
}

TEST_F(Wiring, StepNineOffersTheCounterWindowOnTheOnlinePc) {
    std::unique_ptr<Zelva20Program> program = make();
    // Runs the whole start-up, not just up to the plant link, with at most 40 ticks so that a step
    // that never completes fails the test.
    for (int n = 0; n < 40 && !program->startup().finished(); ++n)
        program->StartupTimer();
    ASSERT_TRUE(program->startup().finished());
    EXPECT_EQ(counterOffered, 1);
    // The return value is false, yet the plant side must have stopped by the time the call is
    // back.
    EXPECT_FALSE(program->FormCloseQuery());
    EXPECT_FALSE(program->plantSide()->running());
}

TEST_F(Wiring, MassConfirmAsksThenMarksEveryTransportAndReportsOnce) {
    std::vector<transport> records(3);
    for (std::size_t n = 0; n < records.size(); ++n) {
        // Each record stores its own place in the file: 0, then one record size, then two.
        records[n].ownoffset = uint32_t(n * sizeof(transport));
        records[n].tan = uint32_t(100 + n);
    }
    // One record is still open; the loop at the end expects it to be confirmed like the others.
    records[2].flags = transportFlagOpen;
    placeFile(masterHistoryPath(dir.dataDir()),
              QByteArray(reinterpret_cast<const char*>(records.data()),
                         qsizetype(records.size() * sizeof(transport))));
    std::unique_ptr<Zelva20Program> program = make();
    // Before the start-up has read the settings there is no history to confirm.
    program->AskConfirmAll();
    EXPECT_EQ(program->confirmAll(), nullptr);
    // The question was asked and answered Yes, since that is the default, but the request ended in
    // a notice.
    EXPECT_EQ(notices.size(), 1);
    program->StartupTimer(); // the settings are read into the start-up copy

    confirmAnswer = false;
    program->AskConfirmAll();
    // One question from the call before the settings were read and one from this call.
    EXPECT_EQ(confirmQuestions, 2);
    EXPECT_EQ(program->confirmAll(), nullptr) << "No changes nothing";
    EXPECT_FALSE(program->ConfirmSuspended.isActive());

    confirmAnswer = true;
    program->AskConfirmAll();
    ASSERT_NE(program->confirmAll(), nullptr);
    EXPECT_EQ(program->confirmAll()->historyPath(), masterHistoryPath(dir.dataDir()));
    // The suspension lasts as long as the confirm runs: it is active now and must be over after
    // the report.
    EXPECT_TRUE(program->ConfirmSuspended.isActive());
    ASSERT_TRUE(runUntil([&] { return !confirmReports.isEmpty(); }, 10s));
    // The condition is never met, so this simply keeps events running for another 1.5 seconds, in
    // which a second report would show up.
    runUntil([] { return false; }, 1500ms);
    EXPECT_EQ(confirmReports.size(), 1);
    EXPECT_FALSE(program->ConfirmSuspended.isActive());
    const std::vector<transport> after =
        recordsIn<transport>(fileContent(masterHistoryPath(dir.dataDir())));
    // Guards the indexing below. More than three records are accepted, fewer are not.
    ASSERT_GE(after.size(), 3u);
    for (std::size_t n = 0; n < 3; ++n)
        EXPECT_NE(after[n].flags & transportFlagConfirmed, 0) << "record " << n;
}
