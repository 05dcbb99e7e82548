/*
 * Checks diskSpace on an existing folder and on a path that does not exist.
 */
#include "platform/diskspace.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

TEST(DiskSpace, ReportsTheDriveOfAFolder) {
    TestDataDir dirs;
    const auto space = diskSpace(dirs.dataDir());
    // An ASSERT, because the checks below dereference space and must not run without a value.
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(space->total, 0u);
    EXPECT_LE(space->available, space->total);
}

TEST(DiskSpace, UnreachablePathGivesNothing) {
    EXPECT_FALSE(diskSpace(QStringLiteral("/no/such/folder/anywhere")).has_value());
}
