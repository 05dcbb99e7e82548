/*
 * Checks what TZVFE does to real files in a temporary data folder: repairs at start-up, the choice
 * of history file by mode, reopening after a close, and reading device sections. The crash tests
 * plant damaged files first and then call init, whose LinkMode decides whether they are touched.
 * File sizes serve as evidence, so the lengths of the planted tails matter to the later checks.
 * The remaining tests start from an unprepared folder and compare what one call writes with what
 * another reads.
 */
#include "shared/link/zvfe.h"

#include "platform/zvpath.h"
#include "shared/model/progdisplay.h"
#include "shared/model/transport.h"
#include "shared/model/zvfahrt.h"
#include "tests/support/logtestrecords.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace {

constexpr qint64 statusSize = qint64{statusRecordCount} * qint64{sizeof(zvstatus)};
constexpr qint64 status2Size = qint64{statusRecordCount} * qint64{sizeof(zvstatus2)};
constexpr qint64 displaySize = qint64{progdisplayRecordCount} * qint64{sizeof(progdisplay)};

// What a crash of the main program leaves in the shared data folder: a log file and a history
// ending in half a record, status and display files with stale contents.
class PlantAfterACrash : public ::testing::Test {
  protected:
    void SetUp() override {
        const ZvDateTime hour = logtest::hour(10);
        // Three whole records and the 4 bytes of "torn". A repair must cut back to three records,
        // while an untouched log keeps the 4 bytes.
        logPath = logtest::writeLog(dir, hour,
                                    logtest::bytesOf(logtest::hourOfRecords(hour, 3)) + "torn");
        // Two zeroed records and 13 bytes of text, so the size is no multiple of a record until
        // the tail is gone.
        historyPath = dir.writeFile("Data/" + historyFileName(),
                                    QByteArray(2 * sizeof(transport), '\0') + "half a record");
        // Five bytes are no valid size for status or displays, so a size of 5 later on means that
        // no reset ran.
        statusPath = dir.writeFile("Data/" + statusFileName(), "stale");
        displayPath = dir.writeFile("Data/" + progDisplayFileName(), "stale");
    }

    static qint64 sizeOf(const QString& path) { return QFileInfo(path).size(); }

    TestDataDir dir;
    QString logPath;
    QString historyPath;
    QString statusPath;
    QString displayPath;
};

TEST_F(PlantAfterACrash, TheServerStartRepairsTheFilesAndEmptiesStatusAndDisplays) {
    TZVFE link;
    ASSERT_TRUE(link.init(dir.dataDir(), LinkMode::Server));

    EXPECT_EQ(sizeOf(logPath), 3 * qint64{sizeof(canmsg20)});
    // The remainder shows that no part of a record is left at the end; the number of records kept
    // is not checked here.
    EXPECT_EQ(sizeOf(historyPath) % qint64{sizeof(transport)}, 0);
    EXPECT_EQ(sizeOf(statusPath), statusSize);
    EXPECT_EQ(sizeOf(zvpath::join(dir.dataDir(), status2FileName())), status2Size);
    EXPECT_EQ(sizeOf(displayPath), displaySize);
    const ServerStart& start = link.serverStart();
    EXPECT_EQ(start.logRepair, ZvResult::Done);
    EXPECT_EQ(start.historyRepair, ZvResult::Done);
    EXPECT_EQ(start.statusReset, ZvResult::Done);
    EXPECT_EQ(start.displayReset, ZvResult::Done);

    // The reset file must also be usable through the same link, so a record is read by its id.
    zvstatus s{};
    s.id = 0x0105;
    EXPECT_EQ(link.readstatus(s), ZvResult::Done);
}

// Only the main program on the online PC may touch what other programs write or read.
TEST_F(PlantAfterACrash, ViewersAndWritersRepairAndEmptyNothing) {
    for (const LinkMode mode : {LinkMode::Viewer, LinkMode::Writer}) {
        TZVFE link;
        ASSERT_TRUE(link.init(dir.dataDir(), mode));
        EXPECT_EQ(sizeOf(logPath), 3 * qint64{sizeof(canmsg20)} + 4);
        EXPECT_EQ(sizeOf(historyPath), 2 * qint64{sizeof(transport)} + 13);
        EXPECT_EQ(sizeOf(statusPath), 5);
        EXPECT_EQ(sizeOf(displayPath), 5);
    }
}

TEST_F(PlantAfterACrash, OnlyTheFirstInitCounts) {
    TZVFE link;
    ASSERT_TRUE(link.init(dir.dataDir(), LinkMode::Viewer));
    // The second call asks for the mode that would reset files. It must return false, keep Viewer
    // and leave the planted 5 bytes alone.
    EXPECT_FALSE(link.init(dir.dataDir(), LinkMode::Server));
    EXPECT_EQ(link.mode(), LinkMode::Viewer);
    EXPECT_EQ(sizeOf(statusPath), 5) << "the second init ran no server start";
}

TEST(PlantLink, WritersReadTheMasterHistoryViewersThePcsCopy) {
    TestDataDir dir;
    TZVFE writer;
    ASSERT_TRUE(writer.init(dir.dataDir(), LinkMode::Writer));
    TZVFE viewer;
    ASSERT_TRUE(viewer.init(dir.dataDir(), LinkMode::Viewer));
    EXPECT_EQ(writer.transports().path(), zvpath::join(dir.dataDir(), historyFileName()));
    EXPECT_EQ(viewer.transports().path(), zvpath::join(dir.localDir(), historyCopyFileName()));

    transport t{};
    t.tan = 4711;
    t.starttime = logtest::hour(10);
    ASSERT_EQ(writer.appendtransport(t), ZvResult::Done);
    transport read{};
    // The writer's append goes to the master file, so the viewer finds nothing in its own copy and
    // gets NoMore, not a failure.
    EXPECT_EQ(viewer.readtransport(read, FahrtReadMode::First), ZvResult::NoMore)
        << "the copy has not been made yet";
    EXPECT_EQ(writer.findTAN(Tan{4711}), HistoryOffset{t.ownoffset});
}

TEST(PlantLink, CloseAllLetsTheFamiliesOpenAgainOnTheirNextUse) {
    TestDataDir dir;
    TZVFE link;
    ASSERT_TRUE(link.init(dir.dataDir(), LinkMode::Server));
    link.closeall();
    zvstatus s{};
    s.id = 0x0203;
    s.status = 4;
    // Nothing is reopened explicitly after closeall: the write has to open the status file by
    // itself, and the read must then find the value.
    EXPECT_EQ(link.writestatus(s), ZvResult::Done);
    zvstatus back{};
    back.id = 0x0203;
    ASSERT_EQ(link.readstatus(back), ZvResult::Done);
    EXPECT_EQ(back.status, 4);
}

TEST(PlantLink, ReadsTheSetupFileUnderItsOwnNames) {
    TestDataDir dir;
    ASSERT_TRUE(SystemSetupFile::edit(dir.dataDir(), [](IniDocument& setup) {
        zvdevice station{};
        // The number holds both parts of the address: 0x0C is 12 and 0x05 is 5, matching
        // sectionname(1, 12, 5) with central control 1.
        station.devnr = 0x0C05;
        station.cc = 1;
        station.typ = 36;
        const QString section = setupfile::sectionname(1, 12, 5);
        setupfile::writedevice(setup, station);
        // Only entry 1 is written, yet the count expected below is 2, so the count is one more
        // than the last index used here.
        setupfile::writedevindex(setup, section, 1);
    }));
    TZVFE link;
    ASSERT_TRUE(link.init(dir.dataDir(), LinkMode::Viewer));
    ASSERT_TRUE(link.opensetup());
    ASSERT_EQ(link.devindexcount(), 2);
    const QString section = link.readdevindex(1);
    EXPECT_EQ(link.readsectiontyp(section), 36);
    EXPECT_EQ(link.readdevice(section).devnr, 0x0C05);
    EXPECT_EQ(TZVFE::defaultuser(3).dest, -1);
}

} // namespace
