/*
 * Runs the cleanup steps against log files really written to the test data folder, with ages
 * counted from a fixed clock and free space answered by the test. The fixture starts from the
 * system's environment and replaces its clock and disk, so deletion stays real unless a test swaps
 * that too. Each run builds a LogCleanup over the data folder and hands it the stop flag and a
 * callback that records the paths examined. The tests then compare the returned count, the files
 * left on disk and the recorded questions and paths.
 */
#include "apps/tools/filemanager/logcleanup.h"

#include "tests/support/capturedwarnings.h"
#include "tests/support/testdatadir.h"
#include "tests/tools/logfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace logcleanup;
using logfiles::now;

class LogCleanupTest : public ::testing::Test {
  protected:
    // The disk callback looks up the member `disk` when it is called, so a test may replace that
    // member before or after building the environment. Both lists and the callback belong to the
    // fixture, so the environment must not outlive it.
    CleanupEnvironment environment() {
        CleanupEnvironment env = CleanupEnvironment::system();
        env.clock = [] { return now; };
        env.disk = [this](const QString& folder) {
            askedFolders.push_back(folder);
            return disk();
        };
        return env;
    }
    // Returns the number of files the step deleted. The examined paths are appended and never
    // cleared, so a second run within one test adds to the first one's.
    int run(CleanupRule rule, const CleanupEnvironment& env) {
        const LogCleanup cleanup(dir.dataDir(), env);
        return cleanup.runstep(rule, stop,
                               [this](const QString& path) { examined.push_back(path); });
    }
    int run(CleanupRule rule) { return run(rule, environment()); }
    QString file(const QString& name) const { return logfiles::canData(dir) + name; }
    bool exists(const QString& name) const { return QFileInfo::exists(file(name)); }

    TestDataDir dir;
    // Half the disk is free by default, well above the fifth at which the space step stops, so a
    // test of that step has to set its own answer.
    std::function<std::optional<DiskSpace>()> disk = [] { return DiskSpace{1000, 500}; };
    std::vector<QString> askedFolders;
    std::vector<QString> examined;
    std::atomic<bool> stop = false;
};

// The files are made out of order. The SendCAN file, the text file and the folder must not appear,
// which leaves three. The plain name comes before its "_new" twin because '.' sorts before '_'.
TEST_F(LogCleanupTest, ListingHoldsTheLogFilesInNameOrderWithTheirTimes) {
    logfiles::make(dir, "ZV20CAN2023050100.CAN", 10);
    logfiles::make(dir, "ZV20CAN2022010100.CAN", 400);
    logfiles::make(dir, "ZV20CAN2022010100_new.CAN", 380);
    logfiles::make(dir, "ZV20SendCAN202401010000.CAN", 500);
    logfiles::make(dir, "notes.txt", 600);
    // A folder with a valid log file name: the listing must go by the kind of entry as well as by
    // the name.
    QDir().mkpath(file("ZV20CAN2021010100.CAN"));
    const std::vector<LogFileEntry> files = listlogfiles(logfiles::canData(dir));
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].name, "ZV20CAN2022010100.CAN");
    EXPECT_EQ(files[1].name, "ZV20CAN2022010100_new.CAN");
    EXPECT_EQ(files[2].name, "ZV20CAN2023050100.CAN");
    // Whole days back from noon keep the half day, here 45000.5 - 400 = 44600.5, so the trip
    // through the file's time stamp has no odd fraction to lose.
    EXPECT_DOUBLE_EQ(files[0].modified, now - 400);
    EXPECT_DOUBLE_EQ(files[2].modified, now - 10);
}

TEST_F(LogCleanupTest, YearStepDeletesTheOldFilesAndStopsAtTheFirstYoungOne) {
    logfiles::make(dir, "ZV20CAN2022010100.CAN", 400);
    logfiles::make(dir, "ZV20CAN2022020100.CAN", 380);
    logfiles::make(dir, "ZV20CAN2023010100.CAN", 366);
    logfiles::make(dir, "ZV20CAN2023050100.CAN", 10);
    EXPECT_EQ(run(CleanupRule::OlderThanAYear), 2);
    EXPECT_FALSE(exists("ZV20CAN2022010100.CAN"));
    EXPECT_FALSE(exists("ZV20CAN2022020100.CAN"));
    EXPECT_TRUE(exists("ZV20CAN2023010100.CAN")) << "exactly 366 days is kept";
    EXPECT_TRUE(exists("ZV20CAN2023050100.CAN"));
    // The file that ends the step is itself examined before it is kept; the fourth one, behind it,
    // is never looked at.
    EXPECT_EQ(examined,
              (std::vector<QString>{file("ZV20CAN2022010100.CAN"), file("ZV20CAN2022020100.CAN"),
                                    file("ZV20CAN2023010100.CAN")}));
    EXPECT_TRUE(askedFolders.empty()) << "the year step does not ask the disk";
}

TEST_F(LogCleanupTest, SpaceStepDeletesOldestFirstUntilAFifthIsFree) {
    // All four files are older than 90 days, so it is the space and not the age that ends this
    // step.
    logfiles::make(dir, "ZV20CAN2023010100.CAN", 200, 100);
    logfiles::make(dir, "ZV20CAN2023040100.CAN", 150, 100);
    logfiles::make(dir, "ZV20CAN2023050100.CAN", 100, 100);
    logfiles::make(dir, "ZV20CAN2023060100.CAN", 95, 100);
    // A disk of 1000 bytes with 30 free besides the log: each deleted log file frees its bytes.
    disk = [this] {
        std::uint64_t logBytes = 0;
        for (const QFileInfo& info : QDir(logfiles::canData(dir)).entryInfoList(QDir::Files))
            logBytes += std::uint64_t(info.size());
        // With four files of 100 bytes this gives 30 free, after one deletion 130 and after two
        // 230. The limit is 200 of 1000, so the third answer ends the step. Measuring the folder
        // ties the answer to what was really deleted.
        return DiskSpace{1000, 30 + 400 - logBytes};
    };
    EXPECT_EQ(run(CleanupRule::ShortOfSpace), 2);
    EXPECT_FALSE(exists("ZV20CAN2023010100.CAN"));
    EXPECT_FALSE(exists("ZV20CAN2023040100.CAN"));
    EXPECT_TRUE(exists("ZV20CAN2023050100.CAN")) << "230 of 1000 are free now";
    EXPECT_TRUE(exists("ZV20CAN2023060100.CAN"));
    EXPECT_EQ(askedFolders.front(), dir.dataDir()) << "the data folder's own disk";
    EXPECT_EQ(askedFolders.size(), 3u) << "asked afresh before each decision";
}

TEST_F(LogCleanupTest, SpaceStepStopsAtTheFirstFileOf90DaysOrLess) {
    logfiles::make(dir, "ZV20CAN2023010100.CAN", 200);
    logfiles::make(dir, "ZV20CAN2023040100.CAN", 100);
    logfiles::make(dir, "ZV20CAN2023060100.CAN", 30);
    // The disk stays short whatever is deleted, so the age of the third file is the one thing that
    // can stop the step.
    disk = [] { return DiskSpace{1000, 100}; };
    EXPECT_EQ(run(CleanupRule::ShortOfSpace), 2);
    EXPECT_TRUE(exists("ZV20CAN2023060100.CAN"));
    EXPECT_EQ(examined.back(), file("ZV20CAN2023060100.CAN"));
}

TEST_F(LogCleanupTest, ADiskThatCannotBeAskedDeletesNothing) {
    logfiles::make(dir, "ZV20CAN2022010100.CAN", 900);
    // An empty answer counts as "not short", so even a file of 900 days stays and none is
    // examined.
    disk = [] { return std::optional<DiskSpace>(); };
    CapturedWarnings warnings("zelva.filemanager");
    EXPECT_EQ(run(CleanupRule::ShortOfSpace), 0);
    EXPECT_TRUE(exists("ZV20CAN2022010100.CAN"));
    EXPECT_TRUE(examined.empty());
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages()[0].contains(dir.dataDir()));
}

TEST_F(LogCleanupTest, TheRealDiskOfAMissingFolderCannotBeAsked) {
    // Asks the system's own disk function, not the fixture's. Just the presence of an answer is
    // checked, as the numbers depend on the machine.
    EXPECT_FALSE(CleanupEnvironment::system().disk(dir.root() + "missing/"));
    EXPECT_TRUE(CleanupEnvironment::system().disk(dir.dataDir()));
}

TEST_F(LogCleanupTest, AFileThatCannotBeDeletedEndsTheStepAndStays) {
    logfiles::make(dir, "ZV20CAN2022010100.CAN", 400);
    logfiles::make(dir, "ZV20CAN2022020100.CAN", 390);
    logfiles::make(dir, "ZV20CAN2022030100.CAN", 380);
    CleanupEnvironment env = environment();
    const QString locked = file("ZV20CAN2022020100.CAN");
    // The locked path fails without being touched, while other paths are really deleted. The
    // comparison needs the same spelling of the path as the cleanup uses, which file() supplies.
    env.remove = [locked](const QString& path) { return path != locked && QFile::remove(path); };
    CapturedWarnings warnings("zelva.filemanager");
    // The first file counts, the failed one does not, and the third is not tried although it is
    // old enough.
    EXPECT_EQ(run(CleanupRule::OlderThanAYear, env), 1);
    EXPECT_FALSE(exists("ZV20CAN2022010100.CAN"));
    EXPECT_TRUE(exists("ZV20CAN2022020100.CAN"));
    EXPECT_TRUE(exists("ZV20CAN2022030100.CAN")) << "the step ended at the failure";
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages()[0].contains(locked));
}

TEST_F(LogCleanupTest, NoDataFolderOrNoLogFolderEndsAtOnce) {
    // Has to run before make(), which writes into CAN-Data and so brings the folder into being.
    EXPECT_EQ(run(CleanupRule::OlderThanAYear), 0) << "no CAN-Data folder";
    logfiles::make(dir, "ZV20CAN2022010100.CAN", 400);
    const LogCleanup none(QString(), environment());
    EXPECT_EQ(none.runstep(CleanupRule::OlderThanAYear, stop, [](const QString&) {}), 0);
    // Qt takes an empty directory path as the current directory, so a missing data folder must
    // stay an empty string and not turn into a relative path.
    EXPECT_EQ(logfolder(QString()), QString()) << "never the current directory";
    EXPECT_TRUE(exists("ZV20CAN2022010100.CAN"));
}

TEST_F(LogCleanupTest, AStopRequestEndsTheStep) {
    logfiles::make(dir, "ZV20CAN2022010100.CAN", 400);
    // Set before the run, so the flag must be read before the first deletion; otherwise this file
    // of 400 days would go.
    stop = true;
    EXPECT_EQ(run(CleanupRule::OlderThanAYear), 0);
    EXPECT_TRUE(exists("ZV20CAN2022010100.CAN"));
}

} // namespace
