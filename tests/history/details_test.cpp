/*
 * Checks the lines of text shown for a finished transport and for a zone. The fixture writes
 * events through EventFiles, an EventReader reads them back from the same files, and EventTexts
 * turns them into lines. EventTexts remembers the line state it printed last, so its answer
 * depends on the calls before. The last two tests need no files: one merges new lines into those
 * shown, the other repeats an event.
 */
#include "apps/history/datetimetext.h"
#include "apps/history/detaillines.h"
#include "shared/link/eventfiles.h"
#include "shared/link/eventreader.h"
#include "shared/services/language.h"
#include "tests/history/historyfixture.h"

#include <gtest/gtest.h>

namespace {

constexpr double day = 45000;
// Times are counted in days, so a second is 1/86400.
constexpr double second = 1.0 / 86400;

// The high byte of the address is the zone, the low byte the place within it: 0x0305 belongs to
// zone 3.
event20 event(uint16_t address, uint8_t type, uint32_t v1, uint32_t v2, double time) {
    event20 e{};
    e.address = address;
    e.type = type;
    e.value1 = v1;
    e.value2 = v2;
    e.time = time;
    return e;
}

class Details : public testing::Test {
  protected:
    // The language must be loaded before langtext is asked for the expected lines.
    void SetUp() override { loadProgramLanguage(); }
    void write(std::vector<event20> list) {
        for (event20& e : list)
            ASSERT_EQ(files.writeevent(e), ZvResult::Done);
    }
    TestDataDir dir;
    EventFiles files{dir.dataDir()};
    EventReader reader{files};
    EventTexts texts;
};

TEST_F(Details, FinishedTransportListsItsZonesEventsUpToItsArrival) {
    const double t0 = day + 0.5;
    write({
        event(0x0500, 3, 0, 0, t0 - 10 * second),
        event(0x0305, 4, 0x1234, 0, t0),
        event(0x0305, 5, 0x01, 0, t0 + second),
        event(0x0386, 5, 0x04, 0x0402, t0 + 2 * second),
        event(0x0500, 8, 0, 0, t0 + 2 * second),
        event(0x0300, 7, 1, 0, t0 + 3 * second),
        event(0x0300, 7, 1, 0, t0 + 4 * second),
        event(0x0305, 18, 0x1234, 0, t0 + 5 * second),
        event(0x0300, 16, 0, 0, t0 + 6 * second),
        event(0x0300, 8, 0, 0, t0 + 60 * second),
    });
    transport t = arrived(0x1234, t0);
    t.ownoffset = 108 * 9;
    t.lasttime = t0;
    t.endtime = t0 + 5 * second;
    t.eventrecord = 1;
    const std::optional<QStringList> lines = transportdetails(reader, texts, t, false);
    ASSERT_TRUE(lines);
    // Nine heading lines, then five for ten events. The two of zone 5 are left out, the two of
    // type 5 share a line, and the second of type 7 repeats a state already printed. Type 16 is
    // listed although it comes one second after endtime; type 8 at 60 seconds is not.
    ASSERT_EQ(lines->size(), 9 + 5) << lines->join(u'\n').toStdString();
    EXPECT_EQ((*lines)[0], langtext(111) + QStringLiteral(" 3"));
    // The record number is the offset divided by 108, plus one: 108 * 9 gives 10.
    EXPECT_EQ((*lines)[1], langtext(110) + QStringLiteral(": 10   ") + langtext(119) +
                               QStringLiteral(": 00001234"));
    EXPECT_EQ((*lines)[5], langtext(122) + QStringLiteral(": ") + datetimetext(t0));
    EXPECT_EQ((*lines)[7], langtext(138) + QStringLiteral(": 00:00:05"));
    EXPECT_EQ((*lines)[9], langtext(199) + QStringLiteral("  TAN=00001234"));
    EXPECT_EQ((*lines)[10], QStringLiteral("S5A   W6C#2   (GU)"));
    EXPECT_EQ((*lines)[11], langtext(195) + QStringLiteral("    "));
    EXPECT_EQ((*lines)[12], langtext(197) + QStringLiteral("  TAN=00001234"));
    EXPECT_EQ((*lines)[13], langtext(200));

    const std::optional<QStringList> timed = transportdetails(reader, texts, t, true);
    ASSERT_TRUE(timed);
    EXPECT_EQ((*timed)[9], clocktext(t0) + QStringLiteral("->") + langtext(199) +
                               QStringLiteral("  TAN=00001234"));
}

TEST_F(Details, RunningTransportLeavesThePanel) {
    transport t = arrived(1, day);
    // An endtime of 0 marks a transport that is still running, and there is no list for it.
    t.endtime = 0;
    EXPECT_FALSE(transportdetails(reader, texts, t, false));
}

TEST_F(Details, ZoneListIsNewestFirstWithinADayAndAtMost26Lines) {
    std::vector<event20> list;
    list.push_back(event(0x0400, 8, 0, 0, day - 2));
    for (int k = 0; k < 40; ++k)
        list.push_back(event(0x0400, 14, static_cast<uint32_t>(k), 0, day + k * second));
    list.push_back(event(0x0500, 8, 0, 0, day + 50 * second));
    write(list);
    const QStringList lines = zoneevents(reader, texts, 4);
    ASSERT_EQ(lines.size(), 3 + zoneEventLimit);
    // The heading shows the time of the newest event of all, which here belongs to zone 5.
    EXPECT_EQ(lines[1], datetimetext(day + 50 * second));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("TAN=00000027")));
    // The newest value is 39, or 0x27. With 26 lines the last one is 39 - 25 = 14, or 0x0E.
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("TAN=0000000E")));
}

TEST_F(Details, NoEventsClearsTheZoneList) { EXPECT_TRUE(zoneevents(reader, texts, 4).isEmpty()); }

TEST(MergeLines, RewritesOnlyLinesThatDiffer) {
    QStringList shown{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // One line rewritten and one dropped make two changes.
    EXPECT_EQ(mergelines(shown, {QStringLiteral("a"), QStringLiteral("x")}), 2);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("a"), QStringLiteral("x")}));
    EXPECT_EQ(mergelines(shown, shown), 0);
    // An empty new list leaves the shown lines as they are.
    EXPECT_EQ(mergelines(shown, {}), 0);
    EXPECT_EQ(shown.size(), 2);
}

TEST(EventTexts, SameLineStatePrintsOnce) {
    EventTexts texts;
    const event20 e = event(0x0300, 7, 2, 0, day);
    EXPECT_TRUE(texts.makelongdetails(e, false, true));
    // The last argument decides about a repeated state: false suppresses it, true prints it again.
    EXPECT_FALSE(texts.makelongdetails(e, false, false));
    EXPECT_TRUE(texts.makelongdetails(e, false, true));
}

} // namespace
