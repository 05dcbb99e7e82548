/*
 * Checks how one page row becomes 22 grid cells with text, background and font colour. A test
 * makes a PageRow from a telegram, the length of its run and a decoded entry, and looks at the
 * cells pageRowCells returns, by column index: 0 to 3 zone and addresses, 4 the entry's text, 5 to
 * 14 the data bytes, then frame type, priority, run count, time and position. Colours come from
 * several sources, and the tests fix which one wins in each column.
 */
#include "apps/monitor/pagecolumns.h"
#include "tests/monitor/monitorlogfiles.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using monitortest::tg;
namespace colour = monitorcolour;

class Columns : public ::testing::Test {
  protected:
    // The time column is written in the default locale, so the C locale makes its text the same on
    // every machine. The default holds for the whole process, hence the reset in TearDown.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    static PageRow row(const canmsg20& record, uint32_t count, const msgentry& decoded) {
        return PageRow{PageRowState::Filled, record, count, decoded};
    }
    // The colours have red in the lowest byte, so 0x800000 is a dark blue font. `cc` carries the
    // highlight bits.
    static msgentry decoded(uint32_t bc = 0xE0FFE0, uint32_t fc = 0x800000, uint8_t cc = 0) {
        msgentry e = defaultMsgEntry();
        setEntryText(e, QStringLiteral("Zone state"));
        e.BC = bc;
        e.FC = fc;
        e.CCFilter = cc;
        return e;
    }
};

TEST_F(Columns, HeadersAndWidths) {
    const char* headers[] = {"Zone", "Send", "",     "Rec.",   "MSG",   "D0", "D1", "D2",
                             "D3",   "D4",   "D5",   "D6",     "D7",    "D8", "D9", "FT",
                             "P",    "ct",   "Time", "IFTime", "Count", "Buf"};
    const int widths[] = {30, 40, 23, 40, 150, 23, 23, 23,  23, 23, 23,
                          23, 23, 23, 23, 15,  15, 30, 130, 60, 50, 30};
    for (int i = 0; i < pageColumnCount; ++i) {
        EXPECT_EQ(QString::fromUtf16(pageColumns()[size_t(i)].header), headers[i]) << i;
        EXPECT_EQ(pageColumns()[size_t(i)].width, widths[i]) << i;
    }
}

TEST_F(Columns, DataRowShowsEveryField) {
    canmsg20 r = tg(12, 71, {0x0A, 0xFF, 0x30}, 0, 252, 8);
    // The three trailer bytes are shown from last to first, as 05:14:03.
    r.trailer[0] = 3;  // byte 10
    r.trailer[1] = 14; // byte 11
    r.trailer[2] = 5;  // byte 12
    r.position = makeCanPosition(17 * 32, 4);
    r.time = encodeDateTime({2015, 3, 3, 14, 5, 9, 0}).value();
    const auto cells = pageRowCells(row(r, 1, decoded()));
    // The null leaves out the time column, whose date format depends on the locale; it is checked
    // by its parts below.
    const char* texts[] = {"12", "CC", "->",    "PC",       "Zone state", "0A", "FF", "30",
                           "",   "",   "",      "",         "",           "",   "",   "S",
                           "8",  "1",  nullptr, "05:14:03", "17",         "5"};
    for (int i = 0; i < pageColumnCount; ++i)
        if (texts[i]) {
            EXPECT_EQ(cells[size_t(i)].text, texts[i]) << i;
        }
    EXPECT_TRUE(cells[18].text.contains("2015")) << cells[18].text.toStdString();
    EXPECT_TRUE(cells[18].text.contains("14:05:09")) << cells[18].text.toStdString();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cells[size_t(i)].background, colour::silver) << i;
    EXPECT_EQ(cells[4].background, static_cast<TColor>(0xE0FFE0));
    EXPECT_EQ(cells[4].font, static_cast<TColor>(0x800000));
    EXPECT_EQ(cells[5].background, static_cast<TColor>(0xE0FFE0));
    EXPECT_EQ(cells[7].font, static_cast<TColor>(0x800000));
    // The telegram has three data bytes, in cells 5 to 7. The cells behind its length take the
    // grid's face colour instead of the entry's.
    for (int i = 8; i <= 14; ++i)
        EXPECT_TRUE(cells[size_t(i)].faceBackground) << i;
    EXPECT_FALSE(cells[7].faceBackground);
    EXPECT_EQ(cells[15].background, TColor::white);
    EXPECT_EQ(cells[17].background, TColor::white);
    EXPECT_EQ(cells[17].font, colour::black);
    EXPECT_EQ(cells[16].background, TColor::white); // the row's colour
}

// 0x85 is 0x80 + 5 and reads W5, while 36 without the high bit reads S36. 255 and 254 have names
// of their own.
TEST_F(Columns, AddressesReadAsShortNames) {
    EXPECT_EQ(pageRowCells(row(tg(1, 1, {}, 0x85, 255), 1, decoded()))[1].text, "W5");
    EXPECT_EQ(pageRowCells(row(tg(1, 1, {}, 0x85, 255), 1, decoded()))[3].text, "all");
    EXPECT_EQ(pageRowCells(row(tg(1, 1, {}, 36, 254), 1, decoded()))[1].text, "S36");
    EXPECT_EQ(pageRowCells(row(tg(1, 1, {}, 36, 254), 1, decoded()))[3].text, "GB");
}

TEST_F(Columns, RunOfSeveralIsRedOnYellow) {
    const auto cells = pageRowCells(row(tg(1, 1), 5, decoded()));
    EXPECT_EQ(cells[17].text, "5");
    EXPECT_EQ(cells[17].background, TColor::yellow);
    EXPECT_EQ(cells[17].font, TColor::red);
}

TEST_F(Columns, FrameTypeColumn) {
    struct Case {
        uint8_t flags;
        const char* text;
        TColor background;
    };
    // The last case sets both bits: X on green wins over the L of an extended frame.
    const Case cases[] = {{0, "S", TColor::white},
                          {canFlagExtended, "L", TColor::yellow},
                          {0x02, "X", colour::green},
                          {canFlagExtended | 0x02, "X", colour::green}};
    for (const Case& c : cases) {
        const auto cells = pageRowCells(row(tg(1, 1, {}, 3, 0, 5, c.flags), 1, decoded()));
        EXPECT_EQ(cells[15].text, c.text) << int(c.flags);
        EXPECT_EQ(cells[15].background, c.background) << int(c.flags);
    }
}

TEST_F(Columns, FaultyTelegramPaintsTheRowRedWhereCellsHaveNoColourOfTheirOwn) {
    const auto cells = pageRowCells(row(tg(1, 1, {1}, 3, 0, 5, canFlagNotEvaluated), 1, decoded()));
    // Priority, time and position have no colour of their own and turn red. The addresses stay
    // silver, the entry keeps its background and a run of one stays white.
    for (int i : {16, 18, 19, 20, 21})
        EXPECT_EQ(cells[size_t(i)].background, TColor::red) << i;
    EXPECT_EQ(cells[0].background, colour::silver);
    EXPECT_EQ(cells[4].background, static_cast<TColor>(0xE0FFE0));
    EXPECT_EQ(cells[17].background, TColor::white);
}

TEST_F(Columns, LengthAboveTenShowsTenDataColumns) {
    canmsg20 r = tg(1, 202, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // The length is set by hand to more than the ten bytes present. The cells must stop at D9 in
    // cell 14, because cell 15 already belongs to the frame type.
    r.length = 12;
    const auto cells = pageRowCells(row(r, 1, decoded()));
    EXPECT_EQ(cells[5].text, "01");
    EXPECT_EQ(cells[14].text, "0A");
    EXPECT_FALSE(cells[14].faceBackground);
}

TEST_F(Columns, HighlightsMarkTheNamedDataBytesWithinTheLength) {
    // Yellow on D3 (bits 4-6 = 3), light blue on D2 (bits 6-7 = 2).
    const uint8_t cc = msgHighlightYellow | msgHighlightBlue | 0x30 | 0x80;
    // Data byte n sits in cell 5 + n, so D3 is cell 8 and D2 cell 7. The two number fields share
    // bit 6, which is clear in both 3 (011) and 2 (10); only such pairs can be named together. D1
    // has no highlight and keeps the entry's colours.
    auto cells = pageRowCells(row(tg(1, 1, {1, 2, 3, 4}), 1, decoded(0xFFFFFF, 0x800000, cc)));
    EXPECT_EQ(cells[8].background, TColor::yellow);
    EXPECT_EQ(cells[8].font, colour::black);
    EXPECT_EQ(cells[7].background, colour::lightBlue);
    EXPECT_EQ(cells[7].font, colour::black);
    EXPECT_EQ(cells[6].background, TColor::white);
    EXPECT_EQ(cells[6].font, static_cast<TColor>(0x800000));
    // A highlight beyond the length does not show.
    const uint8_t beyond = msgHighlightYellow | (6 << 4);
    // 6 << 4 names D6, in cell 11, but the telegram has only two bytes, so the cell stays empty in
    // the face colour.
    cells = pageRowCells(row(tg(1, 1, {1, 2}), 1, decoded(0xFFFFFF, 0, beyond)));
    EXPECT_TRUE(cells[11].faceBackground);
    EXPECT_EQ(cells[11].text, "");
}

TEST_F(Columns, EmptiedAndBlankRows) {
    // An emptied row loses even its arrow, whereas a default-made PageRow still shows it in cell
    // 2.
    const auto emptied = pageRowCells(PageRow{PageRowState::Emptied, {}, 0, {}});
    for (const GridCell& c : emptied) {
        EXPECT_TRUE(c.text.isEmpty());
        EXPECT_TRUE(c.faceBackground);
    }
    const auto blank = pageRowCells(PageRow{});
    EXPECT_EQ(blank[2].text, "->");
    EXPECT_TRUE(blank[0].text.isEmpty());
}

TEST_F(Columns, TimeTextAloneForADayFractionDateAloneForAWholeDay) {
    // The whole part of the number counts days and the fraction is the time of day, so 0.5 is noon
    // and .75 is 18:00. A whole part of 0 gives no date, and a fraction of 0 gives no time.
    EXPECT_EQ(logTimeText(0.5), "12:00:00");
    const QString date = logTimeText(42066.0);
    EXPECT_TRUE(date.contains("2015")) << date.toStdString();
    EXPECT_FALSE(date.contains(":")) << date.toStdString();
    const QString both = logTimeText(42066.75);
    EXPECT_TRUE(both.startsWith(date)) << both.toStdString();
    EXPECT_TRUE(both.endsWith("18:00:00")) << both.toStdString();
}

} // namespace
