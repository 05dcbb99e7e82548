/*
 * Pins how folder and join treat separators, names and an empty folder when they build paths.
 */
#include "platform/zvpath.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(ZvPath, FolderKeepsExactlyOneTrailingSeparator) {
    // An empty folder must stay empty: turned into "/", a relative path would start at the root. A
    // trailing backslash counts as a separator and comes out as a slash.
    const std::pair<QString, QString> cases[] = {
        {"", ""},
        {"/", "/"},
        {"/data", "/data/"},
        {"/data/", "/data/"},
        {"/data//", "/data/"},
        {"/data/Zelva2x\\", "/data/Zelva2x/"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(zvpath::folder(input), expected) << input.toStdString();
}

TEST(ZvPath, JoinKeepsNamesExactly) {
    EXPECT_EQ(zvpath::join("/data", "CAN-Data/ZV20CAN2015030314.CAN"),
              "/data/CAN-Data/ZV20CAN2015030314.CAN");
    EXPECT_EQ(zvpath::join("/data/", "JobHist20.zvw"), "/data/JobHist20.zvw");
}

TEST(ZvPath, EmptyFolderResolvesAgainstTheCurrentDirectory) {
    EXPECT_EQ(zvpath::join("", "ZV20Status.zvw"),
              QDir::current().absoluteFilePath("ZV20Status.zvw"));
}
