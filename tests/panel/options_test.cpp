/*
 * Checks how the panel's options and layout survive being saved and loaded, and how rows typed
 * into its dialog become lists. The file tests either save a structure and load it into a second
 * one, or write the ini text by hand to get entries the dialog would drop. The remaining tests
 * call the parsing and fitting functions directly with values at and beyond their limits.
 */
#include "apps/panel/optionsinput.h"
#include "apps/panel/panellayout.h"
#include "apps/panel/paneloptions.h"
#include "shared/link/passwordcheck.h"
#include "shared/link/smtppassword.h"
#include "tests/support/testdatadir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(PanelOptionsFile, MissingFileGivesTheDefaults) {
    TestDataDir dir;
    PanelOptions o;
    readPanelOptions(panelOptionsPath(dir.localDir()), o);
    EXPECT_EQ(o.dirs.dbdir, "none");
    EXPECT_TRUE(o.destinations.empty());
    EXPECT_TRUE(o.alertdevices.empty());
    EXPECT_TRUE(o.columnvisible(49, 1));
    EXPECT_EQ(o.autoconfirmtime, 48);
    EXPECT_EQ(o.statname, " - ");
}

TEST(PanelOptionsFile, RoundTripKeepsEveryValueAndFairOffsetReadsZero) {
    TestDataDir dir;
    PanelOptions o;
    o.dirs.dbdir = dir.dataDir();
    o.password = "geheim";
    o.statname = "Labor 3";
    o.language = 1;
    o.timeout = 7;
    o.autoconfirmtime = 12;
    // The second id has its top bit set and is negative as int32_t; it must come back unchanged
    // and not be taken for the end of the list.
    o.destinations = {0x0105, static_cast<int32_t>(0x80FF0001), 0x0207};
    o.alertdevices = {{0x0105, 0x81}, {0x0A02, 0x01}};
    // Two flags per column: index 2 * 3 + 1 = 7 is column 3 in grid 1, while index 6, the same
    // column in grid 0, stays visible.
    o.visible[2 * 3 + 1] = false;
    o.extconfirm = true;
    o.autoconfirm = true;
    o.fairoffset = 5;
    const QString path = panelOptionsPath(dir.localDir());
    ASSERT_TRUE(writePanelOptions(path, o));
    PanelOptions back;
    // A value other than 0 shows that reading resets the field and does not just leave it alone.
    back.fairoffset = 9;
    readPanelOptions(path, back);
    EXPECT_EQ(back.dirs.dbdir, o.dirs.dbdir);
    // The password comes back as a salted hash, so it can only be matched, not compared with the
    // text.
    EXPECT_TRUE(passwordMatches("geheim", back.password));
    EXPECT_EQ(back.statname, "Labor 3");
    EXPECT_EQ(back.language, 1);
    EXPECT_EQ(back.timeout, 7);
    EXPECT_EQ(back.autoconfirmtime, 12);
    EXPECT_EQ(back.destinations, o.destinations);
    EXPECT_EQ(back.alertdevices, o.alertdevices);
    EXPECT_FALSE(back.columnvisible(3, 1));
    EXPECT_TRUE(back.columnvisible(3, 0));
    EXPECT_TRUE(back.extconfirm);
    EXPECT_TRUE(back.autoconfirm);
    EXPECT_EQ(back.fairoffset, 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(text.contains("geheim"));
    EXPECT_TRUE(text.contains("Password=$pbkdf2-sha256$")) << "stored as a salted hash";
    // Three ids fill dest0 to dest2, so the closing id lands in dest3.
    EXPECT_TRUE(text.contains("dest3=0xFFFFFFFF"));
    EXPECT_TRUE(text.contains("messeoffset=5"));
}

TEST(PanelOptionsFile, APasswordInTheOldReversibleFormReadsAndIsHashedAtTheNextSave) {
    TestDataDir dir;
    const QString path = panelOptionsPath(dir.localDir());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Program]\r\nPassword=" + codepwd("alt", true).toUtf8() + "\r\n");
    file.close();
    PanelOptions o;
    readPanelOptions(path, o);
    EXPECT_TRUE(passwordMatches("alt", o.password));
    ASSERT_TRUE(writePanelOptions(path, o));
    PanelOptions back;
    readPanelOptions(path, back);
    EXPECT_TRUE(isPasswordHash(back.password));
    EXPECT_TRUE(passwordMatches("alt", back.password));
    // A hash read is written back as it is.
    ASSERT_TRUE(writePanelOptions(path, back));
    PanelOptions again;
    readPanelOptions(path, again);
    // Hashing once more would give a different text, so equality shows that the stored hash was
    // left alone.
    EXPECT_EQ(again.password, back.password);
}

// The permission bits without the file type; 0 if the file can't be examined, which matches none
// of the modes expected below.
mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

TEST(PanelOptionsFile, ANewFileIsForOwnerAndGroupAndAnExistingOneKeepsItsMode) {
    // A fixed mask makes the result independent of the caller's. Under 022 a file created with the
    // usual 0666 would end up as 0644, so 0640 must come from the writer.
    const mode_t mask = ::umask(022);
    TestDataDir dir;
    const QString path = panelOptionsPath(dir.localDir());
    PanelOptions o;
    o.password = "geheim";
    ASSERT_TRUE(writePanelOptions(path, o));
    EXPECT_EQ(modeOf(path), 0640U);
    // 0600 differs from the mode of a new file, so a save that falls back to 0640 would show.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    o.statname = "Labor 4";
    ASSERT_TRUE(writePanelOptions(path, o));
    EXPECT_EQ(modeOf(path), 0600U);
    ::umask(mask);
}

TEST(PanelOptionsFile, InvalidDeviceEntriesAreDroppedAndListsEndAtTheirTerminator) {
    TestDataDir dir;
    const QString path = panelOptionsPath(dir.localDir());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // dest1 closes the first list, so dest2 is not read. A device entry holds the id in its upper
    // 16 bits and the flags in its lower ones. dev0 and dev1 have 0xFF as one byte of the id and
    // are skipped without ending the list; dev2 gives 0x0105 with 0x81; dev3 ends the list before
    // dev4.
    file.write("[Destinations]\r\ndest0=0x00000105\r\ndest1=0xFFFFFFFF\r\ndest2=0x00000207\r\n"
               "[Devices]\r\ndev0=0xFF010081\r\ndev1=0x01FF0001\r\ndev2=0x01050081\r\n"
               "dev3=0xFFFF0000\r\ndev4=0x02020001\r\n");
    file.close();
    PanelOptions o;
    readPanelOptions(path, o);
    EXPECT_EQ(o.destinations, (std::vector<int32_t>{0x0105}));
    EXPECT_EQ(o.alertdevices, (std::vector<AlertDevice>{{0x0105, 0x81}}));
}

TEST(PanelOptionsFile, AShorterListEndsAtItsOwnTerminator) {
    TestDataDir dir;
    const QString path = panelOptionsPath(dir.localDir());
    PanelOptions o;
    o.destinations = {1, 2, 3, 4};
    o.alertdevices = {{0x0101, 1}, {0x0102, 1}, {0x0103, 1}};
    ASSERT_TRUE(writePanelOptions(path, o));
    // The second save has fewer entries than the first. Ids 2 to 4 and the devices of the first
    // save must not reappear behind the new ends.
    o.destinations = {5};
    o.alertdevices = {{0x0104, 0x80}};
    ASSERT_TRUE(writePanelOptions(path, o));
    PanelOptions back;
    readPanelOptions(path, back);
    EXPECT_EQ(back.destinations, (std::vector<int32_t>{5}));
    EXPECT_EQ(back.alertdevices, (std::vector<AlertDevice>{{0x0104, 0x80}}));
}

TEST(PanelOptionsInput, DialogRowsAreTakenOrDropped) {
    // Rows are hexadecimal and may have blanks around them. The row ffffffff is dropped because it
    // equals the closing id and would cut the list short.
    EXPECT_EQ(parseDestinations({"105", "", "zz", "ffffffff", " 2A0 "}),
              (std::vector<int32_t>{0x105, 0x2A0}));
    QStringList many;
    for (int i = 1; i <= 600; ++i)
        many << QString::number(i, 16);
    EXPECT_EQ(parseDestinations(many).size(), 511u);
    // 128 device rows: the list keeps room for its closing id within its 128 entries.
    const std::vector<AlertRow> full(128, AlertRow{"1", "5", true, false});
    EXPECT_EQ(parseAlertRows(full).size(), 127u);

    const std::vector<AlertRow> rows = {{"1", "5", true, true},    {"", "5", true, false},
                                        {"255", "1", true, false}, {"1", "255", true, false},
                                        {"1", "300", true, false}, {"-1", "4", true, false},
                                        {"x", "4", true, false},   {"254", "254", false, true}};
    // The two numbers are decimal and form the high and low byte: 1 and 5 give 0x0105. The first
    // tick sets 0x01, the second 0x80, both 0x81. Rows that are empty, not numeric, negative or
    // above 254 are dropped; 254 is the highest number kept.
    EXPECT_EQ(parseAlertRows(rows),
              (std::vector<AlertDevice>{{0x0105, 0x81}, {static_cast<int16_t>(0xFEFE), 0x80}}));
}

TEST(PanelOptionsInput, SortOrderReadsDecimalAndPutsEmptyAndLettersFirst) {
    // The result lists row indexes. "" and "1A" at 1 and 3 come first in their old order, then 3,
    // 7 and 12 by value; sorted as text, 12 would precede 3.
    EXPECT_EQ(sortOrder({"12", "", "3", "1A", "7"}), (std::vector<int>{1, 3, 2, 4, 0}));
}

TEST(PanelLayoutFile, DefaultsLimitsAndWidthsWrittenByGrid) {
    TestDataDir dir;
    const QString path = panelLayoutPath(dir.localDir());
    // No file exists yet, so these are the defaults, filled in for all 41 columns.
    PanelLayout fresh = loadlayout(path, 1000, 41);
    EXPECT_EQ(fresh.panelheight, 500);
    EXPECT_EQ(fresh.widths[1][40], 90);
    PanelLayout layout;
    layout.panelheight = 2000;
    layout.widths[0] = {0, 55};
    layout.widths[1] = {0, 55};
    ASSERT_TRUE(savelayout(path, layout));
    const PanelLayout back = loadlayout(path, 1000, 2);
    EXPECT_EQ(back.panelheight, 960) << "window height - 40";
    EXPECT_EQ(back.widths[0], (std::vector<int>{10, 55})) << "a hidden upper column keeps 10";
    EXPECT_EQ(back.widths[1], (std::vector<int>{0, 55}));
    // 970 is below the window height of 1000 but above the limit of 960 and is still cut; 960
    // itself passes.
    layout.panelheight = 970;
    ASSERT_TRUE(savelayout(path, layout));
    EXPECT_EQ(loadlayout(path, 1000, 2).panelheight, 960);
    layout.panelheight = 960;
    ASSERT_TRUE(savelayout(path, layout));
    EXPECT_EQ(loadlayout(path, 1000, 2).panelheight, 960);
}

TEST(PanelLayoutFile, FitGridRowsStaysWithinTheRowCopies) {
    // The smallest input still gives 2 rows, and the huge one stops at 256.
    EXPECT_EQ(fitgridrows(20, 60, 50), 2);
    EXPECT_EQ(fitgridrows(560, 60, 50), 11);
    EXPECT_EQ(fitgridrows(100000, 60, 50), 256);
}

} // namespace
