/*
 * Checks when a cleanup is due and which log file gives the age it goes by. cleanupDue gets the
 * drive space, the time of the first log file and the current time as arguments, so its table of
 * cases runs against a fixed clock. firstLogFileTime is run on real files in a test folder, where
 * the order of names and the order of ages disagree.
 */
#include "apps/main/diskclean.h"
#include "platform/zvpath.h"
#include "tests/support/testdatadir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QDateTime now(QDate(2026, 6, 1), QTime(12, 0));

struct CleanCase {
    const char* name;
    std::optional<DiskSpace> space;
    // Counted back from the fixed time; nullopt stands for no log file at all.
    std::optional<int> firstLogAgeDays;
    bool due;
};

class CleanupDue : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanupDue, FullDriveOrOldLog) {
    const CleanCase& c = GetParam();
    std::optional<QDateTime> first;
    if (c.firstLogAgeDays)
        first = now.addDays(-*c.firstLogAgeDays);
    EXPECT_EQ(cleanupDue(c.space, first, now), c.due);
}

// Both limits are strict: 19000 of 100000 free is due and exactly 20000 is not, 367 days is due
// and 366 is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, CleanupDue,
    ::testing::Values(CleanCase{"freeNineteenPercent", DiskSpace{100000, 19000}, 10, true},
                      CleanCase{"freeTwentyOnePercentLogYoung", DiskSpace{100000, 21000}, 200,
                                false},
                      CleanCase{"freeExactlyAFifth", DiskSpace{100000, 20000}, std::nullopt, false},
                      CleanCase{"logOlderThanAYear", DiskSpace{100000, 90000}, 367, true},
                      CleanCase{"logJustAYear", DiskSpace{100000, 90000}, 366, false},
                      CleanCase{"driveUnreadable", std::nullopt, std::nullopt, true},
                      CleanCase{"noLogFiles", DiskSpace{100000, 90000}, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FirstLogFile, IsTheFirstByNameInCanData) {
    TestDataDir dir;
    const QString logs = zvpath::join(dir.dataDir(), QStringLiteral("CAN-Data"));
    EXPECT_FALSE(firstLogFileTime(dir.dataDir())) << "no folder";
    ASSERT_TRUE(QDir().mkpath(logs));
    const auto make = [&logs](const char* name, const QDateTime& time) {
        QFile file(zvpath::join(logs, QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    const QDateTime old = QDateTime::currentDateTime().addDays(-400);
    // The oldest file, but its name sorts after the ZV20CAN ones, so its 900 days must not be the
    // answer.
    make("ZV20SendCAN0001.CAN", QDateTime::currentDateTime().addDays(-900));
    make("ZV20CAN2026052311.CAN", QDateTime::currentDateTime());
    make("ZV20CAN2025010100.CAN", old);
    const std::optional<QDateTime> first = firstLogFileTime(dir.dataDir());
    ASSERT_TRUE(first);
    // Whole seconds are compared because a file system may store times more coarsely than
    // QDateTime.
    EXPECT_EQ(first->toSecsSinceEpoch(), old.toSecsSinceEpoch());
}

} // namespace
