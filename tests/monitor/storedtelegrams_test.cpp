/*
 * Telegrams are checked here on three paths: to and from the MSG section of an ini file, to and
 * from the texts of a table row, and by group through a send queue into a file. The ini path turns
 * a telegram into hexadecimal pairs and loads it back, while the row path renders cells and takes
 * edited texts over an old telegram. A telegram's position field holds the group by which
 * SendGroup picks what to send. A telegram that was not set carries its own index there, and
 * several tests rely on that default.
 */
#include "apps/monitor/storedtelegrams.h"
#include "platform/zvpath.h"
#include "shared/link/sendfilename.h"
#include "shared/link/sendqueue.h"
#include "shared/model/logfilename.h"
#include "shared/services/inidocument.h"
#include "tests/monitor/monitorlogfiles.h"
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

namespace {

using monitortest::tg;

QString iniPath(const TestDataDir& dir) {
    return zvpath::join(dir.localDir(), QStringLiteral("ZV20Sonde.ini"));
}

// Nothing is saved here: LoadMessages reads from the document in memory, where msg3 is the one key
// set. Indexes 0, 1, 4 and 49 therefore take the default, including the one right behind the key
// that exists.
TEST(StoredTelegrams, MissingKeysReadAsZoneOneWithTheIndexAsGroup) {
    TestDataDir dir;
    IniDocument ini;
    ini.open(iniPath(dir));
    ini.writeString("MSG", "msg3",
                    "0A0B0C0D0E0F010203040506070809101112"
                    "05");
    StoredTelegrams telegrams;
    telegrams.LoadMessages(ini);
    for (int i : {0, 1, 4, 49}) {
        const canmsg20& t = telegrams.telegram(i);
        EXPECT_EQ(t.zone, 1) << i;
        EXPECT_EQ(t.command, 0) << i;
        EXPECT_EQ(t.length, 0) << i;
        EXPECT_EQ(StoredTelegrams::group(t), i) << i;
    }
    EXPECT_EQ(telegrams.telegram(3).zone, 0x0A);
}

// The pairs stand for zone, sender, receiver, command, length, kind, flags, ten data bytes and
// position. Sender 252 becomes FC and position 17 becomes 11, and the 18 pairs make 36 characters.
// Changing this order would misread values already stored.
TEST(StoredTelegrams, IniValueHoldsEighteenUpperCasePairsInItsOrder) {
    canmsg20 t = tg(3, 0xCA, {0xA1, 2, 3}, 252, 255, 9, canFlagExtended);
    t.position = 17;
    const QString value = storedTelegramValue(t);
    EXPECT_EQ(value, "03FCFFCA0309"
                     "01"
                     "A1020300000000000000"
                     "11");
    const canmsg20 back = storedTelegramFromValue(value);
    EXPECT_EQ(back.zone, 3);
    EXPECT_EQ(back.sender, 252);
    EXPECT_EQ(back.receiver, 255);
    EXPECT_EQ(back.command, 0xCA);
    EXPECT_EQ(back.length, 3);
    EXPECT_EQ(back.kind, 9);
    EXPECT_EQ(back.flags, canFlagExtended);
    EXPECT_EQ(back.data[0], 0xA1);
    EXPECT_EQ(back.position, 17u);
    // The time has no pair in the text, so it comes back as 0.
    EXPECT_EQ(back.time, 0.0);
}

TEST(StoredTelegrams, MalformedValuesGiveZeroForTheirBadOrMissingPairs) {
    // A bad pair costs only its own field: xx leaves the sender at 0, while 05 is still read as
    // the receiver in third place. Fields past the end of the text, such as command and position,
    // are 0.
    const canmsg20 bad = storedTelegramFromValue("01xx05");
    EXPECT_EQ(bad.zone, 1);
    EXPECT_EQ(bad.sender, 0);
    EXPECT_EQ(bad.receiver, 5);
    EXPECT_EQ(bad.command, 0);
    EXPECT_EQ(bad.position, 0u);
    // Reading accepts lower-case digits although writing uses upper case: 0a is 10.
    const canmsg20 lower = storedTelegramFromValue("0a");
    EXPECT_EQ(lower.zone, 10);
}

TEST(StoredTelegrams, RoundTripThroughTheIniFileKeepsEveryFieldAndTheOtherSections) {
    TestDataDir dir;
    ASSERT_TRUE(IniDocument::update(
        iniPath(dir), [](IniDocument& ini) { ini.writeString("Main", "IniExists", "True"); }));
    StoredTelegrams telegrams;
    canmsg20 t = tg(7, 20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 252, 4, 8, canFlagExtended);
    t.length = 3; // bytes beyond the length are kept too
    t.position = 50;
    telegrams.setTelegram(12, t);
    ASSERT_TRUE(
        IniDocument::update(iniPath(dir), [&](IniDocument& ini) { telegrams.SaveMessages(ini); }));
    IniDocument ini;
    ASSERT_TRUE(ini.open(iniPath(dir)));
    EXPECT_EQ(ini.readString("Main", "IniExists", ""), "True");
    // A telegram that was not set is written too: zone 1, and zeros elsewhere because its group is
    // index 0.
    EXPECT_EQ(ini.readString("MSG", "msg0", ""), "010000000000000000000000000000000000"
                                                 "");
    StoredTelegrams again;
    again.LoadMessages(ini);
    const canmsg20& back = again.telegram(12);
    EXPECT_EQ(back.zone, 7);
    EXPECT_EQ(back.length, 3);
    EXPECT_EQ(back.data[9], 10);
    EXPECT_EQ(back.kind, 8);
    EXPECT_EQ(StoredTelegrams::group(back), 50);
    // The default group survives the file as well, here for an index that was not set.
    EXPECT_EQ(StoredTelegrams::group(again.telegram(13)), 13);
}

// Gives a row's texts as a starting point for edits. An empty message table is enough, since the
// tests using these texts do not check the message text in column 4.
std::array<QString, StoredTelegrams::columns> cellsOf(const canmsg20& t) {
    std::array<QString, StoredTelegrams::columns> texts;
    const MsgTable table;
    const auto cells = storedTelegramCells(t, table);
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = cells[i].text;
    return texts;
}

// The columns are zone, sender, receiver, command, message text, ten data bytes (5 to 14), length,
// flags, kind and group. Flags come before kind here but after it in the ini value, so positions
// cannot be carried over from one form to the other.
TEST(SenderRows, RowShowsHexCommandAndDataDecimalElse) {
    MsgTable table;
    msgentry e = defaultMsgEntry();
    e.CMD = 0xCA;
    e.BC = 0x112233;
    e.FC = 0x445566;
    setEntryText(e, QStringLiteral("Block data"));
    table.setEntry(0, e);
    canmsg20 t = tg(3, 0xCA, {0xA1, 2, 3}, 252, 255, 9, canFlagExtended);
    // This byte lies beyond the length of 3, yet its cell must still show 5F.
    t.data[5] = 0x5F;
    t.position = 7;
    const auto cells = storedTelegramCells(t, table);
    const char* texts[] = {"3",  "252", "255", "CA", "Block data", "A1", "02", "03", "00", "00",
                           "5F", "00",  "00",  "00", "00",         "3",  "1",  "9",  "7"};
    for (int i = 0; i < StoredTelegrams::columns; ++i)
        EXPECT_EQ(cells[size_t(i)].text, texts[i]) << i;
    EXPECT_EQ(cells[4].background, static_cast<TColor>(0x112233));
    EXPECT_EQ(cells[4].font, static_cast<TColor>(0x445566));
    EXPECT_EQ(cells[7].font, static_cast<TColor>(0x445566)); // D2, within the length
    EXPECT_TRUE(cells[8].faceBackground);                    // D3, beyond it: grey on face
    EXPECT_EQ(cells[8].font, monitorcolour::grey);
    EXPECT_EQ(cells[16].background, TColor::yellow); // long frame
    t.flags = 0;
    EXPECT_EQ(storedTelegramCells(t, table)[16].background, TColor::white);
}

TEST(SenderRows, TakenRowReadsDecimalAndHexFieldsAndLimitsTheGroup) {
    auto texts = cellsOf(defaultStoredTelegram(0));
    texts[0] = "12";
    // A leading # marks a decimal number in a column that is otherwise hexadecimal. #202 gives the
    // same command as CA does at the end of the test.
    texts[3] = "#202";
    texts[5] = "ca";
    texts[6] = "#7";
    texts[15] = "3";
    texts[16] = "1";
    texts[17] = "abc"; // no number: 0
    // A group above 50 is lowered to 50 and not reported as refused.
    texts[18] = "77";
    TakenRow taken = takeMessageRow(defaultStoredTelegram(0), texts);
    EXPECT_TRUE(taken.refusedColumns.empty());
    EXPECT_EQ(taken.telegram.zone, 12);
    EXPECT_EQ(taken.telegram.command, 202);
    EXPECT_EQ(taken.telegram.data[0], 0xCA);
    EXPECT_EQ(taken.telegram.data[1], 7);
    EXPECT_EQ(taken.telegram.length, 3);
    EXPECT_EQ(taken.telegram.flags, 1);
    EXPECT_EQ(taken.telegram.kind, 0);
    EXPECT_EQ(StoredTelegrams::group(taken.telegram), 50);
    texts[3] = "CA";
    EXPECT_EQ(takeMessageRow(defaultStoredTelegram(0), texts).telegram.command, 202);
}

// The limit applies to the converted number: 300 is too large in decimal, 100 is 256 in
// hexadecimal, and -1 is below zero. The refused columns come out in ascending order, although
// column 7 is edited before column 1.
TEST(SenderRows, ByteAboveTwoHundredFiftyFiveIsRefusedAndTheOldValueKept) {
    canmsg20 old = defaultStoredTelegram(4);
    old.zone = 9;
    old.data[2] = 0x44;
    auto texts = cellsOf(old);
    texts[0] = "300";
    texts[7] = "100"; // hexadecimal: 256
    texts[1] = "-1";
    const TakenRow taken = takeMessageRow(old, texts);
    EXPECT_EQ(taken.telegram.zone, 9);
    EXPECT_EQ(taken.telegram.data[2], 0x44);
    EXPECT_EQ(taken.telegram.sender, 0);
    EXPECT_EQ(taken.refusedColumns, (std::vector<int>{0, 1, 7}));
}

// Each test starts with an empty send file in the data folder the queue works on. What went out is
// judged by the records read back from that file, not by the reported results alone.
class SendGroupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        day = encodeDateTime({2024, 3, 5}).value();
        sendFile = dir.writeFile("Data/CAN-Data/" + sendFileName(day, 1), {});
    }
    std::vector<canmsg20> sentRecords() const { return logtest::recordsOf(fileContent(sendFile)); }

    // This must stay above the queue, which takes its folder from it: members are built in the
    // order of their declaration.
    TestDataDir dir;
    ZvDateTime day = 0;
    QString sendFile;
    SendQueue queue{dir.dataDir()};
    // The telegram is passed by reference, so the queue can change what it is given.
    const std::function<ZvResult(canmsg20&)> send = [this](canmsg20& t) {
        return queue.sendcan(t, true);
    };
};

TEST_F(SendGroupTest, GroupGoesIntoTheSendFileInIndexOrder) {
    StoredTelegrams telegrams;
    canmsg20 third = tg(2, 61, {1}, 252, 4);
    third.position = 7; // group 7
    telegrams.setTelegram(3, third);
    canmsg20 seventh = tg(2, 62, {2}, 252, 5);
    seventh.position = 7;
    telegrams.setTelegram(7, seventh);
    const auto sent = telegrams.SendGroup(7, send);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].index, 3);
    EXPECT_EQ(sent[1].index, 7);
    EXPECT_EQ(sent[0].result, ZvResult::Done);
    const auto records = sentRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].command, 61);
    EXPECT_EQ(records[1].command, 62);
    // The stored position was 7, the group; the record in the file holds 32 instead.
    EXPECT_EQ(records[1].position, 32u);
    // The stored telegrams keep their group, whatever the queue wrote into the copies it got.
    EXPECT_EQ(StoredTelegrams::group(telegrams.telegram(3)), 7);
    EXPECT_EQ(StoredTelegrams::group(telegrams.telegram(7)), 7);
}

// With default groups equal to the index, group 5 matches one telegram. It goes out even though
// its command and length are 0.
TEST_F(SendGroupTest, DefaultGroupsSendOnlyTheirOwnRow) {
    StoredTelegrams telegrams;
    const auto sent = telegrams.SendGroup(5, send);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].index, 5);
    EXPECT_EQ(sentRecords().size(), 1u);
    EXPECT_EQ(sentRecords()[0].zone, 1);
}

TEST_F(SendGroupTest, RefusedTelegramIsReportedAndTheNextStillGoes) {
    StoredTelegrams telegrams;
    canmsg20 tooLong = tg(2, 20, {1, 2, 3, 4, 5, 6, 7}); // 7 bytes on a normal line
    tooLong.position = 50;                               // no default telegram is in group 50
    telegrams.setTelegram(0, tooLong);
    canmsg20 fine = tg(2, 21, {1});
    fine.position = 50;
    telegrams.setTelegram(1, fine);
    // SendGroup gives one result for each telegram it tried. The refused one appears there but
    // leaves no record, hence two results against one record.
    const auto sent = telegrams.SendGroup(50, send);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].result, ZvResult::Refused);
    EXPECT_EQ(sent[1].result, ZvResult::Done);
    const auto records = sentRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].command, 21);
}

} // namespace
