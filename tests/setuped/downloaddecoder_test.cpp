/*
 * Checks how raw setup blocks turn into device, zone and user records. Each block is built by hand
 * from bytes, handed to a decoder with the number of the central control, and the result code and
 * record are compared. A device or zone block has one lead byte and then a chain of sections, each
 * with a three-byte header of id, size and sub-id before its data.
 */
#include "apps/setuped/downloaddecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace download;

namespace {

// The list may hold at most 255 bytes, since length is eight bits wide, and it must fit into
// b.data.
blockrecord blockOf(const std::vector<uint8_t>& bytes) {
    blockrecord b{};
    b.kind = blockKindSetup;
    b.length = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), b.data);
    b.valid = true;
    return b;
}

// A signed field starts as -1 and a byte as 255, so a field the decoder leaves alone differs from
// a decoded zero. T must be trivially copyable.
template <typename T> T allSet() {
    T record;
    std::memset(&record, 255, sizeof record);
    return record;
}

// One code can mean two things: 0 is station type 23 but diverter type 12. A result of -1 means
// that the table has no device type for the code.
TEST(DownloadDecoder, TypeCodesMapToDeviceTypes) {
    const struct {
        int code, station, diverter;
    } cases[] = {{0, 23, 12},  {1, 41, 13},  {2, 40, 11},  {3, 21, 14},  {4, 20, -1},
                 {19, 25, -1}, {20, -1, -1}, {26, 10, -1}, {29, 49, -1}, {30, 13, -1},
                 {31, 13, -1}, {32, -1, -1}, {-1, -1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(CCTypeToDeviceType(c.code), c.station) << c.code;
        EXPECT_EQ(DiverterTypeToDeviceType(c.code), c.diverter) << c.code;
    }
}

// In the first case the header at byte 1 gives size 2, so the data fills bytes 4 and 5 and the
// chain ends at 6, the block's length.
TEST(DownloadDecoder, SectionChainMustEndAtTheLastByte) {
    const struct {
        std::vector<uint8_t> bytes;
        bool fits;
    } cases[] = {
        {{5, 0, 2, 0, 9, 9}, true},        // one section to the end
        {{5, 0, 1, 0, 9, 1, 0, 0}, true},  // a second, empty section
        {{5, 0, 2, 0, 9, 9, 0}, false},    // one byte too long
        {{5, 0, 3, 0, 9, 9}, false},       // the section runs past the end
        {{5, 0, 2, 0, 9, 9, 1, 0}, false}, // a header cut short
        {{5}, false},                      // no section at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckSectionChain(blockOf(c.bytes)), c.fits) << c.bytes.size();
}

TEST(DownloadDecoder, FindBlockSectionMatchesSubIdAndStaysInsideTheBlock) {
    // Sections start at bytes 1, 5 and 9. The first two share id 3, so anySubId stops at the
    // first, while sub-id 0 goes on to the second.
    const blockrecord b = blockOf({0, 3, 1, 7, 42, 3, 1, 0, 8, 19, 200, 5, 9});
    const auto any = FindBlockSection(b, 3, anySubId);
    ASSERT_TRUE(any);
    EXPECT_EQ(any->position, 4);
    EXPECT_EQ(any->size, 1);
    EXPECT_EQ(b.data[any->position], 42);
    const auto sub0 = FindBlockSection(b, 3, 0);
    ASSERT_TRUE(sub0);
    EXPECT_EQ(sub0->position, 8);
    EXPECT_EQ(b.data[sub0->position], 8);
    // Section 19 announces 200 bytes of which one came: found, but only byte 0 is there.
    const auto zone = FindBlockSection(b, 19, anySubId);
    ASSERT_TRUE(zone);
    // The announced size comes back unchanged, so a caller must hold it against the block length
    // before reading.
    EXPECT_EQ(zone->size, 200);
    EXPECT_FALSE(FindBlockSection(b, 4, anySubId));
    zvZone record = allSet<zvZone>();
    EXPECT_EQ(DecodeZoneBlock(b, 7, record), DecodeResult::RangeError);
}

TEST(DownloadDecoder, AStationWithoutDeviceTypeIsStoredAs255) {
    zvdevice d = allSet<zvdevice>();
    // Lead byte 0x05 gives the low byte of devnr and the second data byte, 3, the high byte. Code
    // 20 maps to -1, which typ holds as 255.
    ASSERT_EQ(DecodeDeviceBlock(blockOf({0x05, 0, 2, 0, 20, 3}), 7, d), DecodeResult::Done);
    EXPECT_EQ(d.typ, 255);
    EXPECT_EQ(d.cctyp, 20);
    EXPECT_EQ(d.devnr, 0x0305);
    EXPECT_EQ(d.cc, 7);
}

TEST(DownloadDecoder, ShortSectionsSetOnlyTheFieldsTheyHold) {
    // Section 2 of three bytes: umlgrund, and only two of umldest's three bytes.
    zvdevice d = allSet<zvdevice>();
    ASSERT_EQ(DecodeDeviceBlock(blockOf({0x05, 0, 1, 0, 3, 2, 3, 0, 9, 1, 2}), 7, d),
              DecodeResult::Done);
    EXPECT_EQ(d.umlgrund, 9);
    EXPECT_EQ(d.umldest, -1);
}

TEST(DownloadDecoder, UserEntriesNeedThirtySixBytes) {
    const auto none = [](uint8_t, uint8_t) -> uint16_t { return 65535; };
    blockrecord b{};
    b.kind = blockKindUsers;
    b.data[0] = userBlockMark;
    // There is room for two entries of 35 bytes after the four-byte head, so the refusal is due to
    // the entry size.
    b.length = 4 + 2 * 35;
    UserBlock users;
    for (uint8_t size : {0, 1, 35}) {
        b.data[1] = size;
        EXPECT_EQ(DecodeUserBlock(b, 7, none, users), DecodeResult::RangeError) << int(size);
        EXPECT_TRUE(users.users.empty());
    }
    b.data[1] = 36;
    b.length = 4 + 36;
    // The name starts at entry offset 1 and ends at the zero byte, which drops XYZ.
    std::memcpy(b.data + 5, "ANNA\0XYZ", 8);
    // Three FF bytes at entry offsets 17 to 19 decode to -1, not to 0xFFFFFF.
    b.data[17 + 4] = 0xFF;
    b.data[18 + 4] = 0xFF;
    b.data[19 + 4] = 0xFF;
    ASSERT_EQ(DecodeUserBlock(b, 7, none, users), DecodeResult::Done);
    ASSERT_EQ(users.users.size(), 1u);
    EXPECT_EQ(users.users[0].name, u"ANNA");
    EXPECT_EQ(users.users[0].dest, -1);
    EXPECT_FALSE(users.lengthmismatch);
    b.data[0] = 33;
    EXPECT_EQ(DecodeUserBlock(b, 7, none, users), DecodeResult::Ignored);
}

} // namespace
