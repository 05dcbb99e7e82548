/*
 * Checks how decodeblock turns the raw bytes of a transport report into a transport record, and
 * how blockevents packs a start hour into an event value. The decoder tests build a report whose
 * bytes tell their own index, wrap it in a block and compare the decoded fields with values worked
 * out from those indexes. Length, version, zone and block kind are varied one by one, because each
 * decides which bytes count.
 */
#include "shared/plant/transportblock.h"

#include "shared/model/zvdatetime.h"
#include "shared/plant/blockevents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The block starts out zeroed, so data past the given bytes is 0 unless a test fills it. The bytes
// must fit into block.data and their number into the one-byte length.
blockrecord transportBlock(uint8_t kind, uint8_t zone, const std::vector<uint8_t>& bytes) {
    blockrecord block{};
    block.kind = kind;
    block.zone = zone;
    block.length = static_cast<uint8_t>(bytes.size());
    std::memcpy(block.data, bytes.data(), bytes.size());
    block.valid = true;
    return block;
}

// A transport report of `length` bytes in which byte i holds 0x40 + i, apart from the date and
// time (BCD), the zone byte d49, the version d50 and the kind d51.
std::vector<uint8_t> report(int length, uint8_t version = 5, uint8_t kind = 0x21,
                            uint8_t zone = 3) {
    std::vector<uint8_t> d(static_cast<size_t>(length));
    // A field's value shows where it was read: 0x4546, for example, can only come from d5 and d6,
    // high byte first.
    for (int i = 0; i < length; ++i)
        d[static_cast<size_t>(i)] = static_cast<uint8_t>(0x40 + i);
    const uint8_t when[] = {0x15, 0x03, 0x03, 0x16, 0x45, 0x09}; // 2015-03-03 16:45:09
    // The time takes d34 to d39. The length is checked for each byte, as for d49 to d51 below, so
    // that a short report is cut off instead of written past its end.
    for (int i = 0; i < 6 && 34 + i < length; ++i)
        d[static_cast<size_t>(34 + i)] = when[i];
    if (length > 49)
        d[49] = zone;
    if (length > 50)
        d[50] = version;
    if (length > 51)
        d[51] = kind;
    return d;
}

// The value holds year without century, month, day and hour, one byte each from the top: 15, 3, 3,
// 16 gives 0x0F030310. Minutes and seconds are lost, so 16:42:17 comes back as 16:00:01. Month 13
// gives no time.
TEST(BlockEvents, StartHourRoundTripsThroughTheEventsSecondValue) {
    const ZvDateTime start = encodeDateTime({2015, 3, 3, 16, 42, 17, 5}).value();
    const uint32_t value2 = blockevents::startHour(start);
    EXPECT_EQ(value2, 15u << 24 | 3u << 16 | 3u << 8 | 16u);
    EXPECT_EQ(blockevents::startTime(value2), encodeDateTime({2015, 3, 3, 16, 0, 1}));
    EXPECT_FALSE(blockevents::startTime(15u << 24 | 13u << 16 | 3u << 8 | 16u));
    EXPECT_EQ(blockevents::kindOfEvent(22), uint8_t{51});
    EXPECT_FALSE(blockevents::kindOfEvent(15));
    EXPECT_FALSE(blockevents::kindOfEvent(4));
}

TEST(DecodeBlock, FillsEveryFieldOfAVersionFiveReport) {
    const std::vector<uint8_t> d = report(59);
    // The block says zone 7 and d49 says 3. The station numbers below have 3 in their high byte,
    // so d49 wins over the block.
    const transport t = decodeblock(transportBlock(49, 7, d));

    transport expected{};
    expected.starttime = encodeDateTime({2015, 3, 3, 16, 45, 9}).value();
    expected.dest[0] = 0x525354;
    expected.dest[1] = 0x555657;
    expected.dest[2] = 0x58595A;
    expected.dest[3] = 0x5B5C5D;
    expected.kind = 0x21;
    expected.reportversion = 5;
    expected.sendstation = 0x0347; // the zone of d49, address d7
    expected.reportdev = 0x4044;   // d0, d4
    expected.deststation = 0x0348;
    expected.reportword = 0x4546;
    expected.tan = 0x40414243;
    expected.code = 0x4A4B4C4D;
    expected.value = static_cast<int32_t>(0x7778797A); // d55..d58
    expected.code2 = 0x4E4F;
    expected.value2 = 0x5051;
    expected.value3 = static_cast<int16_t>(0x6F70); // d47, d48
    // In order these are d32, d33, d30, d9, d31 and d46, so the bytes are not stored in the order
    // of the report.
    const uint8_t tail[] = {0x60, 0x61, 0x5E, 0x49, 0x5F, 0x6E};
    std::memcpy(expected.reportbytes, tail, sizeof tail);
    // Compares the whole record, so a field not set in expected must be zero. The single checks
    // after it only make a failure easier to read.
    EXPECT_EQ(0, std::memcmp(&t, &expected, sizeof t));
    EXPECT_EQ(double{t.starttime}, double{expected.starttime});
    EXPECT_EQ(t.sendstation, expected.sendstation);
    EXPECT_EQ(t.value, expected.value);
}

TEST(DecodeBlock, VersionsDecideKindCodesAndTheReportValue) {
    // Only version 2 with 32 and version 3 with 64 are mapped here, to 17 and 18; versions 4 and 5
    // store the kind as it comes. A report of 51 bytes ends at d50, so it has a version but no
    // kind, and one of 50 bytes ends at d49 and has neither.
    const struct {
        const char* what;
        int length;
        uint8_t version;
        uint8_t kind;
        uint8_t storedKind;
        uint8_t storedVersion;
        bool value;
    } cases[] = {
        {"version 1 carries no kind", 59, 1, 0x21, 0, 1, false},
        {"version 2 maps 32", 59, 2, 32, 17, 2, false},
        {"version 3 maps 64", 59, 3, 64, 18, 3, false},
        {"version 3 keeps other kinds", 59, 3, 19, 19, 3, false},
        {"version 4 keeps 32", 59, 4, 32, 32, 4, false},
        {"version 5 adds the value", 59, 5, 64, 64, 5, true},
        {"51 bytes: the kind byte is past the end", 51, 4, 0x21, 0, 4, false},
        {"50 bytes: no version", 50, 5, 0x21, 0, 0, false},
    };
    for (const auto& c : cases) {
        const transport t = decodeblock(transportBlock(50, 3, report(c.length, c.version, c.kind)));
        EXPECT_EQ(t.kind, c.storedKind) << c.what;
        EXPECT_EQ(t.reportversion, c.storedVersion) << c.what;
        // d55 to d58 are never zero in a 59-byte report, so a value of 0 means they were not read.
        EXPECT_EQ(t.value != 0, c.value) << c.what;
    }
}

TEST(DecodeBlock, ShortReportKeepsTheBlocksZoneAndLeavesVersionAndKindZero) {
    // 49 bytes end at d48, so there is no zone byte and the block's zone 6 goes into both station
    // numbers. d47 and d48 are the last bytes present and still give value3.
    const transport t = decodeblock(transportBlock(51, 6, report(49)));
    EXPECT_EQ(t.reportversion, 0);
    EXPECT_EQ(t.kind, 0);
    EXPECT_EQ(t.sendstation, 0x0647);
    EXPECT_EQ(t.deststation, 0x0648);
    EXPECT_EQ(t.value3, 0x6F70);
}

TEST(DecodeBlock, ZoneByteEqualToTheBlocksZoneChangesNothing) {
    const transport t = decodeblock(transportBlock(49, 3, report(59, 5, 1, 3)));
    EXPECT_EQ(t.sendstation, 0x0347);
}

TEST(DecodeBlock, BytesPastTheLengthCountAsZero) {
    blockrecord block = transportBlock(49, 3, report(40));
    // The filler stands where d46 to d48 would be, so reading by index without regard to the
    // length would show as 0xEE. The time ends at d39, just inside the 40 bytes, and is still
    // decoded.
    std::memset(block.data + 40, 0xEE, sizeof block.data - 40);
    const transport t = decodeblock(block);
    EXPECT_EQ(t.value3, 0);
    EXPECT_EQ(t.reportbytes[5], 0);
    EXPECT_NE(double{t.starttime}, 0.0);
}

// The event processing falls back to the event's time when the report's time is not valid.
TEST(DecodeBlock, InvalidReportTimeGivesZero) {
    const struct {
        const char* what;
        int index;
        uint8_t value;
    } cases[] = {{"nibble above 9 in the year", 34, 0x1A},
                 {"nibble above 9 in the seconds", 39, 0x0F},
                 {"month 13", 35, 0x13},
                 {"day 32", 36, 0x32},
                 {"hour 24", 37, 0x24},
                 {"minute 60", 38, 0x60},
                 {"30 February", 36, 0x30}};
    for (const auto& c : cases) {
        std::vector<uint8_t> d = report(59);
        d[static_cast<size_t>(c.index)] = c.value;
        // 30 is a valid day in the report's March, so this case needs February as well.
        if (c.index == 36 && c.value == 0x30)
            d[35] = 0x02;
        const transport t = decodeblock(transportBlock(49, 3, d));
        EXPECT_EQ(double{t.starttime}, 0.0) << c.what;
        // A bad time clears only the start time; the rest of the report is still decoded.
        EXPECT_EQ(t.tan, 0x40414243u) << c.what;
    }
}

TEST(DecodeBlock, OtherBlockKindsGiveAnAllZeroRecord) {
    const transport zero{};
    // 48 and 52 lie directly beside 49 to 51, the kinds the other tests decode, so a range too
    // wide by one would show.
    for (const uint8_t kind : {0, 48, 52, 96, 97, 128}) {
        const transport t = decodeblock(transportBlock(kind, 3, report(59)));
        EXPECT_EQ(0, std::memcmp(&t, &zero, sizeof t)) << int(kind);
    }
}

} // namespace
