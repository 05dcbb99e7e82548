/*
 * Checks the names of send files and the search that walks through them. A name holds the day and
 * a four-digit hexadecimal counter in fixed width, so plain name order is also the order of day
 * and counter. SendFileFinder relies on this to give the first, the last or the next file after
 * the one in path. Its results also tell a missing folder from an empty one, and path is set even
 * when nothing is found.
 */
#include "shared/link/sendfilefinder.h"

#include "platform/zvpath.h"
#include "shared/link/sendfilename.h"
#include "shared/model/logfilename.h"
#include "tests/support/testdatadir.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Midnight of a day in March 2024; adding a fraction gives a time on that day.
ZvDateTime day(int d) { return encodeDateTime({2024, 3, d}).value(); }

TEST(SendFileName, NamesDayAndCounterInFixedWidth) {
    // The 0.75 is a time of day and must not show in the name. The counter is padded with zeros
    // and written in capitals: 0x00AB becomes 00AB.
    EXPECT_EQ(sendFileName(day(5) + 0.75, 0x00AB), "ZV20SendCAN2024030500AB.CAN");
    EXPECT_EQ(sendFileName(day(5), 0), "ZV20SendCAN202403050000.CAN");
    EXPECT_EQ(sendFileName(day(5), 0xFFFF), "ZV20SendCAN20240305FFFF.CAN");
}

TEST(SendFileName, OnlyNamesOfTheExactFormAreSendFiles) {
    // The refused names each miss the form in one way, such as small hex digits, a letter O in the
    // date, one digit too few or something after the extension. Matching therefore has to be
    // case-sensitive and cover the whole name.
    const struct {
        const char* name;
        bool sendFile;
    } cases[] = {
        {"ZV20SendCAN2024030500AB.CAN", true},      {"ZV20SendCAN20240305FFFF.CAN", true},
        {"ZV20SendCAN2024030500ab.CAN", false},     {"ZV20SendCAN2024030500AB.can", false},
        {"ZV20SendCAN2024030500AB.CAN.tmp", false}, {"ZV20SendCAN2024O30500AB.CAN", false},
        {"ZV20SendCAN202403050AB.CAN", false},      {"ZV20SendCAN.lock", false},
        {"zv20sendcan2024030500AB.CAN", false},     {"ZV20CAN2024030514.CAN", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSendFileName(QString::fromLatin1(c.name)), c.sendFile) << c.name;
}

class SendFileFinderTest : public ::testing::Test {
  protected:
    QString canData() const { return zvpath::join(dir.dataDir(), canDataFolderName()); }
    QString inCanData(const QString& name) const { return zvpath::join(canData(), name); }
    void makeFile(const QString& name) const { dir.writeFile("Data/CAN-Data/" + name, {}); }

    TestDataDir dir;
};

TEST_F(SendFileFinderTest, ModesWalkTheSendFilesInNameOrder) {
    const QString a = sendFileName(day(5), 0x0009);
    const QString b = sendFileName(day(5), 0x000A);
    const QString c = sendFileName(day(6), 0x0000);
    // Created out of order, so that the walk can't come out right just by following the order of
    // creation.
    for (const QString& name : {c, a, b})
        makeFile(name);
    // Names that sort among or after the send files without being one.
    makeFile("ZV20SendCAN.lock");
    makeFile("ZV20SendCAN2024030500ab.CAN");
    makeFile("ZV20SendCANzz.CAN");
    makeFile(canLogFileName(day(7)));
    // A folder with a valid send file name, and a later day than c: if folders were not skipped,
    // Last would return it.
    ASSERT_TRUE(QDir().mkpath(inCanData(sendFileName(day(7), 0))));

    SendFileFinder finder(dir.dataDir());
    QString path;
    // The steps share one finder and one path, so each depends on those before it. 0009 comes
    // before 000A, and both before the next day's 0000. A search that finds nothing leaves path at
    // c, the last send file, also for a number that is no mode.
    const struct {
        SendFindMode mode;
        ZvResult result;
        QString path;
    } steps[] = {
        {SendFindMode::Next, ZvResult::NotFound, c}, // nothing found yet to step on from
        {SendFindMode::First, ZvResult::Done, a},
        {SendFindMode::Next, ZvResult::Done, b},
        {SendFindMode::Next, ZvResult::Done, c},
        {SendFindMode::Next, ZvResult::NotFound, c},
        {SendFindMode::First, ZvResult::Done, a},
        {SendFindMode::Last, ZvResult::Done, c},
        {static_cast<SendFindMode>(1), ZvResult::NotFound, c},
    };
    int i = 0;
    for (const auto& step : steps) {
        EXPECT_EQ(finder.findsendcan(step.mode, path), step.result) << "step " << i;
        EXPECT_EQ(path, inCanData(step.path)) << "step " << i;
        ++i;
    }
}

TEST_F(SendFileFinderTest, NextFromANameNoLongerListedFindsNothing) {
    const QString a = sendFileName(day(5), 0);
    const QString b = sendFileName(day(5), 1);
    makeFile(a);
    makeFile(b);
    SendFileFinder finder(dir.dataDir());
    QString path;
    ASSERT_EQ(finder.findsendcan(SendFindMode::First, path), ZvResult::Done);
    ASSERT_TRUE(QDir(canData()).remove(a));
    // b would come next by name, but with a gone there is no place in the list to step on from.
    // The caller gets NotFound with the last file in path, and has to begin again with First.
    EXPECT_EQ(finder.findsendcan(SendFindMode::Next, path), ZvResult::NotFound);
    EXPECT_EQ(path, inCanData(b));
}

TEST_F(SendFileFinderTest, EmptyAndMissingFoldersAreToldApart) {
    SendFileFinder finder(dir.dataDir());
    QString path;
    // Without the folder, path names the folder that was looked for, so a message can show it.
    // Once the folder exists but is empty, the result changes to NotFound and path holds the
    // folder in the form zvpath::folder gives.
    EXPECT_EQ(finder.findsendcan(SendFindMode::Last, path), ZvResult::FolderMissing);
    EXPECT_EQ(path, zvpath::join(dir.dataDir(), "CAN-Data"));
    ASSERT_TRUE(QDir().mkpath(canData()));
    EXPECT_EQ(finder.findsendcan(SendFindMode::Last, path), ZvResult::NotFound);
    EXPECT_EQ(path, zvpath::folder(canData()));
}

} // namespace
