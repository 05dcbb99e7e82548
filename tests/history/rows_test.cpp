/*
 * Checks how one transport record becomes a display row of texts and colours. Most of it is a
 * table of cases: each edits the record from base(), passes it through filltransportrow() with a
 * chosen current time, and states the colour and remarks expected in column 26. Single tests after
 * the table cover the other column texts, highlighting, the time limit and the empty record. The
 * current time is passed in through RowContext, so results do not depend on the clock of the
 * machine.
 */
#include "apps/history/datetimetext.h"
#include "apps/history/searchjob.h"
#include "apps/history/transportrow.h"
#include "shared/services/language.h"
#include "shared/services/zv20fkts.h"
#include "tests/history/historyfixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// alarmRed and red differ in both of their colours, so a case that gets the wrong one of the two
// fails.
constexpr CellColours alarmRed{rgb(208, 0, 0), rgb(255, 0, 0)};
constexpr CellColours green{rgb(0, 176, 0), rgb(0, 255, 0)};
constexpr CellColours lightGreen{rgb(96, 255, 96), TColor::white};
constexpr CellColours orange{rgb(255, 192, 0), rgb(255, 255, 0)};
constexpr CellColours red{rgb(255, 0, 0), rgb(255, 255, 0)};
constexpr CellColours aqua{rgb(0, 255, 255), TColor::white};
constexpr CellColours white{};

constexpr double start = 45000.5;
// One minute in days, the unit of start and of the other record times.
constexpr double minute = 1.0 / 1440;

transport base() {
    transport t = arrived(0x1234, start);
    // The offset must not be 0, or the row stays blank. Record 41 is shown with the number 42 in
    // column 0.
    t.ownoffset = 108 * 41;
    t.flags = transportFlagClosed;
    return t;
}

// Remarks are joined to the text before them by two spaces, so the expected string has to carry
// the same gap.
QString remark(int number) { return QStringLiteral("  ") + langtext(number); }

// set edits a fresh base() record, and now is the current time given to the row. overdue expects
// the extra remark with the limit and alarm colours in columns 23 and 25 as well.
struct RowCase {
    const char* name;
    std::function<void(transport&)> set;
    double now;
    CellColours col26;
    std::vector<int> remarks; // language texts behind the error text, in order
    bool overdue = false;
};

class RowColours : public testing::TestWithParam<RowCase> {
  protected:
    void SetUp() override { loadProgramLanguage(); }
};

TEST_P(RowColours, Column26ColourAndRemarks) {
    const RowCase& c = GetParam();
    transport t = base();
    c.set(t);
    const TransportRow row =
        filltransportrow(t, RowContext{.now = c.now, .trtimeerror = 15, .setup = nullptr});
    EXPECT_EQ(row.colours[26], c.col26) << c.name;
    // The order matters, as the whole text is compared: error text first, then the remarks in the
    // order listed, then the overdue remark.
    QString expected = TZV20Fkts::errortext(t.error);
    for (int number : c.remarks)
        expected += remark(number);
    if (c.overdue)
        expected += QStringLiteral("  ") + langtext(277) + QStringLiteral(" 15 ") + langtext(278);
    EXPECT_EQ(row.texts[26], expected) << c.name;
    EXPECT_EQ(row.overdue, c.overdue) << c.name;
    if (c.overdue) {
        EXPECT_EQ(row.colours[23], alarmRed);
        EXPECT_EQ(row.colours[25], alarmRed);
    }
}

// Lambdas that use |= keep the closed flag of base(); those that set flags to 0 make the transport
// a running one. The limit is 15 minutes, yet at 60 minutes a closed record with error 12, a
// missing arrival or a confirmation by hand is not overdue.
const RowCase rowCases[] = {
    {"arrived",
     [](transport& t) { t.flags |= transportFlagArrivalMail | transportChainArrived; },
     start + 60 * minute,
     green,
     {197}},
    {"finished, error -1", [](transport&) {}, start + 60 * minute, alarmRed, {199}, true},
    {"finished, error -2: row colour, no remark 199",
     [](transport& t) { t.error = -2; },
     start + 60 * minute,
     alarmRed,
     {},
     true},
    {"finished with error 12: orange",
     [](transport& t) { t.error = 12; },
     start + 60 * minute,
     orange,
     {199}},
    {"ended without arrival: red",
     [](transport& t) { t.flags |= transportFlagNotArrived; },
     start + 60 * minute,
     red,
     {199, 156}},
    {"confirmed by hand",
     [](transport& t) { t.flags |= transportFlagConfirmed; },
     start + 60 * minute,
     lightGreen,
     {918, 199}},
    {"follow-up with error 68",
     [](transport& t) {
         t.flags |= transportFlagFollowUp;
         t.error = 68;
     },
     start + 60 * minute,
     orange,
     {295, 199}},
    {"destinations 3 and 4 differ",
     [](transport& t) { t.dest[3] = 9; },
     start,
     alarmRed,
     {199, 151}},
    {"values differ",
     [](transport& t) {
         // now equals start here, so the alarm colour can come from the differing values alone and
         // not from the time limit.
         t.code = 3;
         t.value = 4;
     },
     start,
     alarmRed,
     {199, 276}},
    {"values differ but value 2 is -1",
     [](transport& t) {
         t.code = 3;
         // A value of -1 is exempt from the comparison with code, so the same code of 3 raises no
         // alarm.
         t.value = -1;
     },
     start,
     lightGreen,
     {199}},
    {"running, young", [](transport& t) { t.flags = 0; }, start + 10 * minute, aqua, {}},
    {"running, overdue",
     [](transport& t) { t.flags = 0; },
     start + 16 * minute,
     alarmRed,
     {},
     true},
    {"running, just below the limit",
     [](transport& t) { t.flags = 0; },
     start + 14.9 * minute,
     aqua,
     {}},
    {"arrived chain judged by time 3, not by now",
     [](transport& t) { t.flags |= transportFlagArrivalMail | transportChainArrived; },
     start + 1000 * minute,
     green,
     {197}},
    {"time 1 of 0 counts from time 2",
     [](transport& t) {
         // With time 1 at 0 the age runs from time 2: 16 - 5 = 11 minutes, below the limit of 15.
         // Counted from 0 the record would be long overdue.
         t.flags = 0;
         t.starttime = 0;
         t.lasttime = start + 5 * minute;
     },
     start + 16 * minute,
     aqua,
     {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RowColours, testing::ValuesIn(rowCases));

TEST(TransportRow, TextsOfTheColumns) {
    loadProgramLanguage();
    transport t = base();
    // Zero times test the fallbacks: column 23 then shows the same time as column 24, and column
    // 25 shows a plain 0.
    t.starttime = 0;
    t.endtime = 0;
    t.dest[0] = 0xEFE0;
    t.dest[1] = 0xABC;
    // Zone and station share a word. 0x03FF reads as zone 3 with no station, shown as "Z3 ---";
    // 0x0485 reads as zone 4, station 5, so the top bit of the low byte is not part of the number.
    t.reportdev = 0x03FF;
    t.reportword = 0x0485;
    t.deststation = 0x04FF;
    t.code = 0x12;
    t.code2 = 0x3;
    t.value3 = static_cast<int16_t>(0x85);
    // The two halves of this byte are shown apart: 0x21 becomes "S:2 R:1".
    t.reportbytes[0] = 0x21;
    t.reportbytes[5] = 9;
    t.chaincount = 3;
    const TransportRow row = filltransportrow(t, RowContext{.now = start});
    EXPECT_EQ(row.texts[0], QStringLiteral("42"));
    EXPECT_EQ(row.texts[1], QStringLiteral("Z3"));
    EXPECT_EQ(row.texts[2], QStringLiteral("00001234"));
    EXPECT_EQ(row.texts[3], QStringLiteral("3"));
    EXPECT_EQ(row.texts[5], QStringLiteral("EFE0"));
    EXPECT_EQ(row.texts[8], QStringLiteral("Z3 ---"));
    EXPECT_EQ(row.texts[9], QStringLiteral("0012"));
    EXPECT_EQ(row.texts[10], QStringLiteral("0003"));
    EXPECT_EQ(row.texts[12], QStringLiteral("ABC"));
    EXPECT_EQ(row.texts[13], QStringLiteral("#ABC"));
    EXPECT_EQ(row.texts[18], QStringLiteral("---"));
    EXPECT_EQ(row.texts[19], QStringLiteral("Z4 S5"));
    EXPECT_EQ(row.texts[23], row.texts[24]);
    EXPECT_EQ(row.texts[24], datetimetext(t.lasttime));
    EXPECT_EQ(row.texts[25], QStringLiteral("0"));
    EXPECT_EQ(row.texts[27], QStringLiteral("S5"));
    EXPECT_EQ(row.texts[28], QStringLiteral("9"));
    EXPECT_EQ(row.texts[29], QStringLiteral("S:2 R:1"));
    EXPECT_EQ(row.colours[29], green);
    EXPECT_TRUE(row.texts[35].isEmpty());
}

// Highlighting has two colours, chosen by the arrival flag. Without it column 0 stays white even
// for the arrived record.
TEST(TransportRow, HighlightColoursTheRow) {
    transport t = base();
    const TransportRow plain = filltransportrow(t, RowContext{.now = start, .highlight = true});
    EXPECT_EQ(plain.colours[0].start, rgb(255, 255, 128));
    t.flags |= transportFlagArrivalMail;
    const TransportRow arrivedRow =
        filltransportrow(t, RowContext{.now = start, .highlight = true});
    EXPECT_EQ(arrivedRow.colours[0].start, rgb(255, 176, 128));
    EXPECT_EQ(filltransportrow(t, RowContext{.now = start}).colours[0], white);
}

TEST(TransportRow, NoTimeLimitNeverOverdue) {
    transport t = base();
    t.flags = 0;
    // The record is 100 days old, so only the limit decides: 0 switches the check off, 1 makes it
    // overdue.
    EXPECT_FALSE(isoverdue(t, RowContext{.now = start + 100, .trtimeerror = 0}));
    EXPECT_TRUE(isoverdue(t, RowContext{.now = start + 100, .trtimeerror = 1}));
}

TEST(TransportRow, RecordAtOffsetZeroIsNotDrawn) {
    transport t = base();
    // Offset 0 marks an empty record, as in the unused rows of a search page, so no text may
    // appear for it.
    t.ownoffset = 0;
    EXPECT_TRUE(filltransportrow(t, RowContext{}).texts[0].isEmpty());
}

} // namespace
