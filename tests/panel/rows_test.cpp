/*
 * Checks the panel's row logic without a window. A transport record and a context holding the
 * time, the options and lookup functions go into fillpanelrow, which returns texts, colours and
 * buttons. The row commands turn the same record into telegrams that pass through a queue into the
 * send file, where the test reads the bytes back. The alert check keeps state between calls and
 * gets its statuses through a reader function, so the tests change a map and look at the actions
 * that follow.
 */
#include "apps/panel/rowcommands.h"
#include "apps/panel/rowtexts.h"
#include "apps/panel/stationalert.h"
#include "shared/link/sendfilename.h"
#include "shared/link/sendqueue.h"
#include "shared/model/zvclock.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Times are counted in days, so a whole number is midnight: day + 0.5 is noon and day + 0.75 is
// 18:00.
constexpr ZvDateTime day = 46000.0;

// Builds the common starting record: number 5 in the history, since records are 108 bytes long,
// started at noon. dest[2] and dest[3] are equal and the reporting device is the sending station;
// tests that need a mismatch change one of them.
transport record(uint16_t flags, int16_t error = transportNoError) {
    transport t{};
    t.ownoffset = 5 * 108;
    t.tan = 0x00ABCDEF;
    t.flags = flags;
    t.error = error;
    t.starttime = day + 0.5;
    t.dest[0] = 0x105;
    t.dest[2] = 0x207;
    t.dest[3] = 0x207;
    t.sendstation = 0x0105;
    t.reportdev = 0x0105;
    return t;
}

// Errors 65 to 90 are shown as the letter with that character code, so 65 becomes "!A!". 64 and 91
// lie just outside the range and fall back to the number. 0 is an error here, whereas -1 and -2
// read as OK.
TEST(PanelRowTexts, ErrorCells) {
    struct Case {
        int16_t error;
        const char* text;
    } cases[] = {{-1, "OK"},     {-2, "OK"},     {65, "!A!"}, {90, "!Z!"},
                 {64, "Err-64"}, {91, "Err-91"}, {0, "Err-0"}};
    for (const Case& c : cases)
        EXPECT_EQ(errorcell(c.error), c.text) << c.error;
}

// The follow-up flag takes precedence: it gives icon 1 for a running transport, for one with error
// 68 and for a closed one. Without it, error -2 and -1 tell the two running icons 0 and 2 apart.
TEST(PanelRowTexts, StatusIcons) {
    const uint16_t C = transportFlagClosed, N = transportFlagNotArrived,
                   A = transportFlagArrivalMail, F = transportFlagFollowUp,
                   X = transportFlagNoConfirm;
    struct Case {
        uint16_t flags;
        int16_t error;
        StatusIcon icon;
    } cases[] = {{0, -2, {0, false}},    {F, -2, {1, false}},     {F, 68, {1, false}},
                 {0, -1, {2, false}},    {C, -1, {3, false}},     {C | F, -1, {1, false}},
                 {C | N, -1, {6, true}}, {C | A, -1, {4, false}}, {C | A | X, -1, {7, false}}};
    for (const Case& c : cases)
        EXPECT_EQ(statusicon(record(c.flags, c.error)), c.icon) << c.flags << " " << c.error;
    // The transport arrived, but dest[3] now differs from dest[2], which turns icon 4 into icon 5.
    transport elsewhere = record(C | A);
    elsewhere.dest[3] = 0x309;
    EXPECT_EQ(statusicon(elsewhere), (StatusIcon{5, true}));
}

TEST(PanelRowTexts, KindIcons) {
    // The mapping is not a plain offset: kind 20 gives 10 while 129 continues at 5, and 133 is a
    // gap that gives 0 like an unknown kind.
    const std::pair<int, int> cases[] = {{16, 1},  {17, 2},  {18, 3},  {19, 4},  {20, 10}, {129, 5},
                                         {130, 6}, {131, 7}, {132, 8}, {134, 9}, {133, 0}, {0, 0}};
    for (const auto& [kind, icon] : cases)
        EXPECT_EQ(kindicon(static_cast<uint8_t>(kind)), icon) << kind;
}

TEST(PanelRowTexts, DurationsAndCountdowns) {
    // The format depends on the length: below an hour it is minutes and seconds, from an hour on
    // hours and minutes, and from a day on days are added, so 25 hours become "1d01h:00min". A
    // negative duration, as when clocks differ slightly, is held at zero.
    EXPECT_EQ(durationtext(5.0 / 1440), "05:00");
    EXPECT_EQ(durationtext(25.0 / 24), "1d01h:00min");
    EXPECT_EQ(durationtext(2.0 / 24 + 3.0 / 1440), "02h:03min");
    EXPECT_EQ(durationtext(-0.001), "00:00");
    // The countdown takes seconds, 125 being 2 * 60 + 5. Unlike a duration, zero gives an empty
    // cell.
    EXPECT_EQ(countdowntext(125), "02:05");
    EXPECT_EQ(countdowntext(0), "");
}

TEST(PanelRowTexts, RelativeTimes) {
    // The prefix counts calendar days from the first stamp. 45999.75 is only 0.75 days before
    // 46000.5 but falls on the previous day, so it gives -1, printed after the fixed plus sign.
    // Two days later the full date takes over.
    const ZvDateTime first = day + 0.5;
    const QString clock = timetext(day + 0.75);
    EXPECT_EQ(clock, "18:00:00");
    EXPECT_EQ(relativetimetext(day + 0.75, first), clock);
    EXPECT_EQ(relativetimetext(day + 1.75, first), "(+1) " + clock);
    EXPECT_EQ(relativetimetext(day - 0.25, first), "(+-1) " + clock);
    EXPECT_EQ(relativetimetext(day + 2.75, first), datetimetext(day + 2.75));
    EXPECT_TRUE(datetimetext(day + 2.75).endsWith(clock));
    EXPECT_EQ(relativetimetext(0, first), "") << "a time stamp of 0 shows an empty cell";
    EXPECT_EQ(timetext(0), "");
    EXPECT_EQ(datetimetext(0), "");
}

// Follows one record through the states running, arrived, confirmed, ended and failed, changing a
// field at a time so that each expectation depends on that change.
TEST(PanelRowTexts, RowCellsButtonsAndColours) {
    transport t = record(0);
    t.kind = 18;
    t.lasttime = day + 0.5;
    t.tanvalue = 90;
    t.code = 0x12;
    t.value = -2;
    RowContext context;
    // The row is drawn five minutes after the start. A running transport's duration is measured up
    // to this time, which gives "05:00".
    context.now = day + 0.5 + 5.0 / 1440;
    // The name lookup is a function in the context, so the row code needs no device table; the
    // name in column 3 comes from this one.
    context.devname = [](int32_t dest) { return QStringLiteral("#%1").arg(dest, 0, 16); };
    PanelRow row = fillpanelrow(t, context);
    EXPECT_EQ(row.text[0], "5");
    EXPECT_EQ(row.text[1], "00ABCDEF");
    EXPECT_EQ(row.text[2], " 105");
    EXPECT_EQ(row.text[3], "#105");
    EXPECT_EQ(row.text[10], "0012");
    // The value is shown as its 32-bit pattern, so -2 becomes FFFFFFFE.
    EXPECT_EQ(row.text[11], "FFFFFFFE");
    EXPECT_EQ(row.text[panelcol::duration], "05:00");
    // The 90 seconds appear in full although five minutes have passed since lasttime, so the cell
    // shows the stored value without subtracting elapsed time.
    EXPECT_EQ(row.text[panelcol::countdown], "01:30");
    EXPECT_TRUE(row.repeatbutton);
    EXPECT_FALSE(row.cancelbutton);
    EXPECT_EQ(row.confirm, ConfirmBox::Empty);
    EXPECT_EQ(row.row, (Gradient{TColor{0xFFFF00}, TColor{0xE0E0E0}}));
    EXPECT_FALSE(row.errorcell);

    transport arrived = record(transportFlagClosed | transportFlagArrivalMail);
    EXPECT_EQ(fillpanelrow(arrived, context).confirm, ConfirmBox::None)
        << "without external confirm an arrived transport has no box";
    context.extconfirm = true;
    EXPECT_EQ(fillpanelrow(arrived, context).confirm, ConfirmBox::Empty);
    arrived.flags |= transportFlagConfirmed;
    EXPECT_EQ(fillpanelrow(arrived, context).confirm, ConfirmBox::Ticked);
    EXPECT_EQ(fillpanelrow(arrived, context).row, (Gradient{TColor{0x00B000}, TColor{0x00FF00}}));

    // The copy keeps its countdown value of 90, so the empty cell results from the closed flag and
    // not from missing data.
    transport ended = t;
    ended.flags = transportFlagClosed | transportFlagArrivalMail;
    EXPECT_EQ(fillpanelrow(ended, context).text[panelcol::countdown], "")
        << "the countdown only runs while the transport does";
    ended.kind = 17;
    ended.endtime = day + 0.6;
    EXPECT_EQ(fillpanelrow(ended, context).text[panelcol::duration], "") << "kind 18 only";
    ended.kind = 18;
    // From noon to day + 0.6 is a tenth of a day, 2.4 hours or 02h:24min. A closed transport is
    // measured to its end time and no longer to the context's time.
    EXPECT_EQ(fillpanelrow(ended, context).text[panelcol::duration], "02h:24min");

    const PanelRow failed = fillpanelrow(record(transportFlagClosed, 12), context);
    EXPECT_EQ(failed.errorcell, (Gradient{TColor::orange, TColor::yellow}));
    EXPECT_EQ(failed.text[panelcol::error], "Err-12");
}

// The row colour and the error cell are decided separately: an arrived transport with error 5
// stays green and still gets an error cell. Among closed ones, -2 and -3 give a flat colour, and 0
// looks like -1 in the row but is marked as an error.
TEST(PanelRowTexts, RowColoursAndErrorCell) {
    const uint16_t C = transportFlagClosed, A = transportFlagArrivalMail;
    struct Case {
        uint16_t flags;
        int16_t error;
        Gradient row;
        bool errorcell;
    } cases[] = {{0, -1, {TColor{0xFFFF00}, TColor{0xE0E0E0}}, false},
                 {C | A, 5, {TColor{0x00B000}, TColor{0x00FF00}}, true},
                 {C, -2, {TColor{0xF0FBFF}, TColor{0xF0FBFF}}, false},
                 {C, -3, {TColor{0xF0FBFF}, TColor{0xF0FBFF}}, false},
                 {C, -1, {TColor{0x60FF60}, TColor{0xFFFFFF}}, false},
                 {C, 0, {TColor{0x60FF60}, TColor{0xFFFFFF}}, true}};
    for (const Case& c : cases) {
        const PanelRow row = fillpanelrow(record(c.flags, c.error), RowContext{});
        EXPECT_EQ(row.row, c.row) << c.flags << " " << c.error;
        EXPECT_EQ(row.errorcell.has_value(), c.errorcell) << c.flags << " " << c.error;
    }
}

// For error 68, reportbytes[3] selects a slot in the device's error times. A time clearly after
// the transport's start means the slot was cleared since, and then there is nothing left to
// cancel. When this can't be established, the button stays.
TEST(PanelRowTexts, CancelButtonOfAnError68RowFollowsTheDeviceStatus) {
    transport t = record(transportFlagClosed, 68);
    t.reportbytes[3] = 4;
    RowContext context;
    zvstatus status{};
    std::optional<zvstatus> answer;
    // The reader captures answer by reference and ignores the id, so each assignment below changes
    // what the next row sees.
    context.readstatus = [&](uint16_t) { return answer; };
    EXPECT_TRUE(fillpanelrow(t, context).cancelbutton) << "status unreadable";
    status.written = 1;
    // 0.001 day is about 86 seconds and counts as later than the start. The 0.00004 day used below
    // is about 3.5 seconds and still counts as the same moment.
    status.errortimes[4] = t.starttime + 0.001;
    answer = status;
    EXPECT_FALSE(fillpanelrow(t, context).cancelbutton) << "the slot was cleared since";
    answer->errortimes[4] = t.starttime + 0.00004;
    EXPECT_TRUE(fillpanelrow(t, context).cancelbutton) << "cleared with the start, not since";
    answer->errortimes[4] = t.starttime + 0.001;
    // The reporting device now differs from the sending station. The status is also made
    // unreadable, which left the button on for the first record, so the device mismatch alone must
    // remove it.
    transport reported = t;
    reported.reportdev = 0x0106;
    answer.reset();
    EXPECT_FALSE(fillpanelrow(reported, context).cancelbutton)
        << "another device reported the error";
    answer = status;
    // Slots 0 to 31 exist. Index 31 must still be looked up, while 32 must not be read from the
    // array and is treated like a missing status.
    t.reportbytes[3] = 31;
    answer->errortimes[31] = t.starttime + 0.001;
    EXPECT_FALSE(fillpanelrow(t, context).cancelbutton) << "the last slot of the record";
    t.reportbytes[3] = 32;
    EXPECT_TRUE(fillpanelrow(t, context).cancelbutton) << "slot index past the record";
    // Slot 4 still holds the late time that removed the button before, so its return is due to the
    // cleared written mark alone.
    answer->written = 0;
    t.reportbytes[3] = 4;
    EXPECT_TRUE(fillpanelrow(t, context).cancelbutton) << "no status for the device";
    EXPECT_TRUE(fillpanelrow(record(0, -2), context).cancelbutton);
    EXPECT_FALSE(fillpanelrow(record(transportFlagFollowUp, -2), context).cancelbutton);
}

// Copies the file into whole telegrams; the division drops an incomplete tail, so a size check on
// the list alone would not notice one.
std::vector<canmsg20> sentTelegrams(const QString& path) {
    const QByteArray bytes = fileContent(path);
    std::vector<canmsg20> list(bytes.size() / sizeof(canmsg20));
    std::memcpy(list.data(), bytes.constData(), list.size() * sizeof(canmsg20));
    return list;
}

TEST(PanelRowCommands, TheThreeTelegramsInTheSendFile) {
    TestDataDir dir;
    const QString sendfile =
        dir.writeFile("Data/CAN-Data/" + sendFileName(zvclock::now(), 0), QByteArray());
    SendQueue queue(dir.dataDir());
    transport t = record(0);
    t.reportbytes[3] = 7;
    // The confirmation comes last because confirmtelegram sets the confirmed flag in the record it
    // is given. That is also why a second call for the same record returns nothing.
    ASSERT_EQ(sendrowcommand(queue, repeattelegram(t)), ZvResult::Done);
    ASSERT_EQ(sendrowcommand(queue, *canceltelegram(t)), ZvResult::Done);
    ASSERT_EQ(sendrowcommand(queue, *confirmtelegram(t)), ZvResult::Done);
    EXPECT_TRUE(t.flags & transportFlagConfirmed) << "the row copy renders again";
    EXPECT_FALSE(confirmtelegram(t)) << "a confirmed row sends nothing";
    transport arrived = record(transportFlagArrivalMail);
    EXPECT_FALSE(canceltelegram(arrived));

    const auto sent = sentTelegrams(sendfile);
    ASSERT_EQ(sent.size(), 3u);
    // Flattens the header and just the used part of the data, as given by length, so a wrong
    // length shows up as a vector of another size.
    const auto bytes = [](const canmsg20& m) {
        std::vector<int> v{m.zone, m.sender, m.receiver, m.command, m.length, m.kind, m.flags};
        for (int i = 0; i < m.length; ++i)
            v.push_back(m.data[i]);
        return v;
    };
    // The last four data bytes are the TAN 0x00ABCDEF, highest byte first.
    EXPECT_EQ(bytes(sent[0]),
              (std::vector<int>{1, 252, 0, 29, 6, 5, 1, 128, 2, 0, 0xAB, 0xCD, 0xEF}));
    // Zone 1 and receiver 5 are the two bytes of station 0x0105, and the final 7 is the slot from
    // reportbytes[3].
    EXPECT_EQ(bytes(sent[1]), (std::vector<int>{1, 252, 5, 70, 4, 5, 1, 11, 0, 1, 7}));
    // After the TAN come four bytes with the record's offset in the history: 0x021C is 540, or 5 *
    // 108.
    EXPECT_EQ(bytes(sent[2]), (std::vector<int>{0, 252, 252, 155, 10, 10, 1, 0, 1, 0, 0xAB, 0xCD,
                                                0xEF, 0, 0, 0x02, 0x1C}));
}

// One check object is used throughout because actions result from comparing with the state it
// remembers; the steps therefore build on each other and can't be reordered.
TEST(PanelAlert, ShownOnChangeAndHiddenWhenAnyDeviceClears) {
    StationAlertCheck check;
    std::map<uint16_t, zvstatus> statuses;
    int reads = 0;
    const auto reader = [&](uint16_t id) -> std::optional<zvstatus> {
        ++reads;
        const auto it = statuses.find(id);
        return it == statuses.end() ? std::nullopt : std::optional(it->second);
    };
    EXPECT_TRUE(check.check({}, reader).empty());
    EXPECT_EQ(reads, 0) << "an empty list reads no status";

    // Each device has its own mask of status bits. Bit 7 is selected for 0x0105 but not for
    // 0x0207.
    const std::vector<AlertDevice> list = {{0x0105, 0x81}, {0x0207, 0x01}};
    zvstatus a{};
    a.id = 0x0105;
    a.written = 1;
    a.status = 0x01;
    zvstatus b = a;
    b.id = 0x0207;
    statuses = {{0x0105, a}, {0x0207, b}};
    auto actions = check.check(list, reader);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].kind, AlertAction::Kind::Show);
    // The title is made from the two bytes of the id: 0x0105 is zone 1, station 5.
    EXPECT_EQ(actions[0].title, "Z1S5");
    EXPECT_EQ(actions[1].title, "Z2S7");
    EXPECT_TRUE(check.check(list, reader).empty()) << "unchanged: nothing again";

    // The masked state of 0x0105 goes from 0x01 to 0x81. A further bit on a device already in
    // alarm is a change, so it is shown again, while the unchanged 0x0207 gives no action.
    statuses[0x0105].pollcount = 2; // error level 2 raises bit 7
    actions = check.check(list, reader);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].kind, AlertAction::Kind::Show);

    statuses[0x0207].status = 0;
    actions = check.check(list, reader);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].kind, AlertAction::Kind::Hide) << "hidden though 0x0105 is in alarm";

    statuses.erase(0x0105);
    EXPECT_TRUE(check.check(list, reader).empty()) << "no status: the last state stays";
    // Setting the bit again would be a change from the remembered 0 and cause a Show, so the empty
    // result proves that the written mark is looked at first.
    statuses[0x0207].status = 0x01;
    statuses[0x0207].written = 0;
    EXPECT_TRUE(check.check(list, reader).empty()) << "a record not written counts as no status";
}

} // namespace
