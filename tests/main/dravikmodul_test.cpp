/*
 * Checks the module that ties sample bottles to mixers and passes sample arrivals on to the
 * customer interface. LoadMixers must succeed before RecordSampleBottle has any effect; it then
 * copies a mixer's batch data from the out-file into the bottle list. ReportSampleArrival needs no
 * mixers: it queues the arrival, and postNextRequest writes it to the in-file, which holds one
 * request at a time. The tests play the other side themselves by writing the out-file, clearing
 * the request slot or holding its lock.
 */
#include "apps/main/dravikmodul.h"
#include "platform/zvpath.h"
#include "shared/plant/exchangefiles.h"
#include "tests/main/coreapplication.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/testdatadir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Takes the encoded value unchecked, so the time of day must be valid. The day is fixed, which is
// why the expected texts start with 05.03.2024.
ZvDateTime at(int hour, int minute, int second) {
    return *encodeDateTime({2024, 3, 5, hour, minute, second, 0});
}

// Gives a marker instead of empty bytes when the file cannot be opened, so that a missing file
// does not look like an empty one.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

const exchangefiles::BatchValues batchM1{u"C1"_s, u"DVK7"_s, u"A-100"_s, u"P5"_s,
                                         u"2"_s,  u"0"_s,    u"Grün"_s,  u"04.03.2024 12:00:00"_s};

class DravikModulTest : public ::testing::Test {
  protected:
    DravikModulTest() { coreApplication(); }

    // The argument continues the [modul0] section, so it must be complete lines with their own
    // line ends.
    void writeSettings(const QByteArray& modul0) {
        data.writeFile(u"Public/Velmora/Zelva2x/ZV2X.ini"_s, "[modul0]\r\nmodul=True\r\n" + modul0);
    }
    // The devices are decimal here and hexadecimal in the tests: 17 is 0x11 for M1 and 19 is 0x13
    // for M2.
    void configureTwoMixers() {
        writeSettings("mischeranz=2\r\nmischer0=M1\r\nmischerdev0=17\r\nmischer1=M2\r\n"
                      "mischerdev1=19\r\n");
    }
    QString listPath() const { return exchangefiles::bottleListPath(data.dataDir()); }
    QString inPath() const { return exchangefiles::inFilePath(data.localDir()); }
    // Reads the file afresh on each call, so it shows what is posted at that moment.
    std::optional<exchangefiles::SampleRequest> request() const {
        return exchangefiles::readSampleRequest(inPath(), nullptr);
    }

    // Must stay above modul, whose initialiser asks it for the folder; it also outlives the module
    // that way.
    TestDataDir data;
    TDravikModul modul{data.localDir()};
};

TEST_F(DravikModulTest, ABottleOfAMixerGetsTheMixersBatchData) {
    configureTwoMixers();
    ASSERT_TRUE(exchangefiles::writeBatchData(exchangefiles::outFilePath(data.localDir()),
                                              {{u"M1"_s, batchM1}}, nullptr));
    ASSERT_TRUE(modul.LoadMixers(data.dataDir()));
    EXPECT_EQ(modul.mixers(), (QList<TDravikModul::Mixer>{{u"M1"_s, 17}, {u"M2"_s, 19}}));

    const ZvDateTime t = at(14, 7, 9);
    // The low byte of the address picks the mixer: 0x11 is 17, so M1. The bottle number becomes
    // four hexadecimal digits, which name its section.
    modul.RecordSampleBottle(0x0311, 0x1234, t);
    const auto bottle = exchangefiles::readBottle(listPath(), u"1234"_s, nullptr);
    ASSERT_TRUE(bottle);
    EXPECT_EQ(bottle->mixerId, u"M1"_s);
    EXPECT_EQ(bottle->sampledAt, u"05.03.2024 14:07:09"_s);
    EXPECT_EQ(bottle->values, batchM1);
    // Compared as raw bytes to pin down the order of the keys, the line ends and the encoding: the
    // ü of the product name is the single byte 0xFC.
    EXPECT_TRUE(contentOf(listPath())
                    .startsWith("[bottle1234]\r\nMISCHER_ID=M1\r\nPROBE_AM=05.03.2024 14:07:09\r\n"
                                "CHAR_ID=C1\r\nDVK_CHAR_NR=DVK7\r\nAUF_NR=A-100\r\nPROD_ID=P5\r\n"
                                "PROD_VERSION=2\r\nPROD_ALTERNATIVE=0\r\nPROD_NAME=Gr\xFCn\r\n"
                                "DATUM_AENDERUNG=04.03.2024 12:00:00\r\n"));
    EXPECT_TRUE(modul.errortext().isEmpty());
}

TEST_F(DravikModulTest, BottlesAreAddedOrOverwrittenNeverRemoved) {
    configureTwoMixers();
    ASSERT_TRUE(modul.LoadMixers(data.dataDir()));
    modul.RecordSampleBottle(0x0111, 0x0001, at(8, 0, 0));
    // The scanner thread records bottles.
    std::thread scanner([this] { modul.RecordSampleBottle(0x0113, 0x00AB, at(8, 1, 0)); });
    // Joined before the next call, so the order of the three records is certain.
    scanner.join();
    // Bottle 0001 again, now from M2 and two minutes later: its section takes the new mixer and
    // time, and 00AB stays.
    modul.RecordSampleBottle(0x0113, 0x0001, at(8, 2, 0));
    const auto first = exchangefiles::readBottle(listPath(), u"0001"_s, nullptr);
    const auto second = exchangefiles::readBottle(listPath(), u"00AB"_s, nullptr);
    EXPECT_EQ(first->mixerId, u"M2"_s);
    EXPECT_EQ(first->sampledAt, u"05.03.2024 08:02:00"_s);
    EXPECT_EQ(second->mixerId, u"M2"_s);
    // A mixer without a section in the out-file gives empty batch data.
    EXPECT_EQ(second->values, exchangefiles::BatchValues{});
}

TEST_F(DravikModulTest, ABottleOfADeviceThatIsNoMixerIsIgnored) {
    configureTwoMixers();
    ASSERT_TRUE(modul.LoadMixers(data.dataDir()));
    // 0x12 is 18, between the two mixers.
    modul.RecordSampleBottle(0x0112, 0x1234, at(9, 0, 0));
    // Here 0x11 is the high byte, which must not be taken for a mixer's device.
    modul.RecordSampleBottle(0x1100, 0x1234, at(9, 0, 0));
    EXPECT_FALSE(QFile::exists(listPath()));
}

TEST_F(DravikModulTest, SettingsWithoutUsableMixersLeaveTheModuleUnloaded) {
    struct Case {
        const char* name;
        QByteArray modul0;
        QString error;
    };
    // A missing count reads as 0 and gets the same message. 256 cut to 8 bits would also be 0, so
    // the other message shows that it is refused as out of range.
    const Case cases[] = {
        {"no count", "", u"Mischeranzahl = 0!"_s},
        {"count 0", "mischeranz=0\r\nmischer0=M1\r\nmischerdev0=17\r\n", u"Mischeranzahl = 0!"_s},
        {"count past 8 bits", "mischeranz=256\r\nmischer0=M1\r\nmischerdev0=17\r\n",
         u"Dravik read setup failed!"_s},
        {"negative count", "mischeranz=-1\r\n", u"Dravik read setup failed!"_s},
    };
    for (const Case& test : cases) {
        writeSettings(test.modul0);
        TDravikModul fresh(data.localDir());
        EXPECT_FALSE(fresh.LoadMixers(data.dataDir())) << test.name;
        EXPECT_FALSE(fresh.loaded()) << test.name;
        EXPECT_EQ(fresh.errortext(), test.error) << test.name;
        // A module that is not loaded ignores the bottle and creates no list.
        fresh.RecordSampleBottle(0x0111, 0x1234, at(9, 0, 0));
        EXPECT_FALSE(QFile::exists(listPath())) << test.name;
    }
}

TEST_F(DravikModulTest, AMixerWithAnAddressPastEightBitsIsLeftOut) {
    // 273 is 0x111, and cut to 8 bits it would become 17, the device of a real mixer. M1 is
    // therefore dropped, while M2 still loads and the error text is set although LoadMixers
    // succeeds.
    writeSettings("mischeranz=2\r\nmischer0=M1\r\nmischerdev0=273\r\nmischer1=M2\r\n"
                  "mischerdev1=19\r\n");
    ASSERT_TRUE(modul.LoadMixers(data.dataDir()));
    EXPECT_EQ(modul.mixers(), (QList<TDravikModul::Mixer>{{u"M2"_s, 19}}));
    EXPECT_EQ(modul.errortext(), u"Dravik read setup failed!"_s);
    // The low byte 0x11 would match M1 if its address had been cut.
    modul.RecordSampleBottle(0x0111, 0x1234, at(9, 0, 0));
    EXPECT_FALSE(QFile::exists(listPath()));
}

TEST_F(DravikModulTest, AnUnreadableOutFileIsReportedAndTheBottleCounted) {
    configureTwoMixers();
    ASSERT_TRUE(modul.LoadMixers(data.dataDir()));
    // A folder in the place of the out-file makes it impossible to read as a file.
    ASSERT_TRUE(QDir().mkpath(exchangefiles::outFilePath(data.localDir())));
    const CapturedWarnings warnings("zelva.dravik");
    modul.RecordSampleBottle(0x0111, 0x1234, at(9, 0, 0));
    EXPECT_EQ(modul.errortext(), u"dravik_out failed!"_s);
    // The bottle is not listed without its batch data; it is counted as lost and gives one
    // warning.
    EXPECT_EQ(modul.lostbottles(), 1u);
    EXPECT_EQ(warnings.messages().size(), 1);
    EXPECT_FALSE(QFile::exists(listPath()));
}

TEST_F(DravikModulTest, AnArrivalPostsTheProbeRequest) {
    modul.ReportSampleArrival(0x1234, at(10, 11, 12));
    EXPECT_EQ(request(), (exchangefiles::SampleRequest{u"1234"_s, u"05.03.2024 10:11:12"_s, true}));
    EXPECT_TRUE(contentOf(inPath()).startsWith(
        "[probe]\r\nbottle=1234\r\ntime=05.03.2024 10:11:12\r\nsend=1\r\n"));
    // The slot was empty, so the arrival went straight to the file and nothing is left waiting.
    EXPECT_EQ(modul.queued(), 0);
}

TEST_F(DravikModulTest, ArrivalsWaitWhileTheCustomerInterfaceHasNotTakenTheRequest) {
    modul.ReportSampleArrival(0x0001, at(10, 0, 0));
    modul.ReportSampleArrival(0x0002, at(10, 0, 5));
    modul.ReportSampleArrival(0x0003, at(10, 0, 9));
    // The first arrival takes the slot and the other two wait in order.
    EXPECT_EQ(modul.queued(), 2);
    const QByteArray first = contentOf(inPath());
    EXPECT_EQ(modul.postNextRequest(), TDravikModul::PostResult::Waiting);
    EXPECT_EQ(contentOf(inPath()), first);

    // DravikIF books the sample and clears the slot; the module's timer posts the next one.
    ASSERT_EQ(exchangefiles::clearSampleRequest(inPath(), *request(), nullptr),
              exchangefiles::ClearResult::Cleared);
    // Lets events run until the module's timer has posted, for five seconds at the most.
    ASSERT_TRUE(runUntil([this] { return request()->send; }, std::chrono::seconds(5)));
    EXPECT_EQ(request(), (exchangefiles::SampleRequest{u"0002"_s, u"05.03.2024 10:00:05"_s, true}));
    EXPECT_EQ(modul.queued(), 1);

    ASSERT_EQ(exchangefiles::clearSampleRequest(inPath(), *request(), nullptr),
              exchangefiles::ClearResult::Cleared);
    // No events run between the clearing and this call, so the timer cannot get there first.
    EXPECT_EQ(modul.postNextRequest(), TDravikModul::PostResult::Posted);
    EXPECT_EQ(request()->bottle, u"0003"_s);
    EXPECT_EQ(modul.postNextRequest(), TDravikModul::PostResult::Idle);
}

TEST_F(DravikModulTest, AHeldLockIsNotWaitedFor) {
    modul.ReportSampleArrival(0x0001, at(10, 0, 0));
    modul.ReportSampleArrival(0x0002, at(10, 0, 1));
    // With the slot free, the lock taken below is the one thing that can hold back the second
    // arrival.
    ASSERT_EQ(exchangefiles::clearSampleRequest(inPath(), *request(), nullptr),
              exchangefiles::ClearResult::Cleared);

    std::atomic<bool> held = false;
    std::atomic<bool> release = false;
    std::thread other([&] {
        const exchangefiles::ExchangeLock lock(inPath());
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    // Without this wait the call below could run before the other thread has the lock.
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A call that waited for the lock without limit would hang here, since release is set after
    // it.
    EXPECT_EQ(modul.postNextRequest(), TDravikModul::PostResult::Waiting);
    release = true;
    other.join();
    EXPECT_EQ(modul.postNextRequest(), TDravikModul::PostResult::Posted);
    EXPECT_EQ(request()->bottle, u"0002"_s);
}

TEST_F(DravikModulTest, AnUnreadableRequestFileKeepsTheArrivalQueued) {
    // A folder in the place of the in-file, so the request can be neither read nor written until
    // it is removed.
    ASSERT_TRUE(QDir().mkpath(inPath()));
    modul.ReportSampleArrival(0x0001, at(10, 0, 0));
    EXPECT_EQ(modul.errortext(), u"dravik_in failed!"_s);
    EXPECT_EQ(modul.queued(), 1);
    ASSERT_TRUE(QDir(inPath()).removeRecursively());
    EXPECT_EQ(modul.postNextRequest(), TDravikModul::PostResult::Posted);
    EXPECT_EQ(request()->bottle, u"0001"_s);
}

TEST_F(DravikModulTest, FoldersThatAreNoFullPathsAreRefused) {
    configureTwoMixers();
    EXPECT_FALSE(modul.LoadMixers(u"none"_s));
    EXPECT_EQ(modul.errortext(), u"Dravik read setup failed!"_s);

    TDravikModul relative(u"Velmora"_s);
    relative.ReportSampleArrival(0x0001, at(10, 0, 0));
    EXPECT_EQ(relative.errortext(), u"dravik_in failed!"_s);
    // The arrival stays queued although its folder is refused.
    EXPECT_EQ(relative.queued(), 1);
}

TEST(DravikModulEnd, ArrivalsStillQueuedAtTheEndAreNamedInTheLog) {
    coreApplication();
    TestDataDir data;
    // Set up before the module so that it still captures what the module's destructor logs.
    const CapturedWarnings warnings("zelva.dravik");
    {
        TDravikModul modul(data.localDir());
        modul.ReportSampleArrival(0x0001, at(10, 0, 0));
        // The first arrival is already posted, so this one alone is still queued when the module
        // ends and is named in the one warning.
        modul.ReportSampleArrival(0x00FE, at(10, 0, 1));
    }
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages().front().contains(u"00FE"_s));
}

} // namespace
