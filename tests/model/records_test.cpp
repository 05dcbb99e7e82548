/*
 * Pins down, byte by byte, where fields land in the records that programs share through files, and
 * checks the helpers that build or take apart their packed values. A layout test fills a zeroed
 * record, copies it with imageOf and hands the copy to expectBytes with literal offsets and bytes,
 * so a moved field, a changed width or new padding shows as a wrong byte. The other tests cover
 * the record for an absent user, big-endian conversion, the CAN position word and device ids. The
 * tests share no state.
 */
#include "shared/model/byteorder.h"
#include "shared/model/canmsg20.h"
#include "shared/model/deviceid.h"
#include "shared/model/event20.h"
#include "shared/model/gfxeditrecord.h"
#include "shared/model/langrecord.h"
#include "shared/model/progdisplay.h"
#include "shared/model/transport.h"
#include "shared/model/zvcc.h"
#include "shared/model/zvstatus.h"
#include "shared/model/zvuser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Bytes that another program must find at an offset of a record written to a file.
struct ByteCase {
    std::string what;
    std::size_t offset;
    Bytes bytes;
};

// Copies the object as it lies in memory, padding included. memcpy is valid only for trivially
// copyable records, so one that gained a string member could not be checked this way.
template <typename Record> Bytes imageOf(const Record& record) {
    Bytes image(sizeof(Record));
    std::memcpy(image.data(), &record, sizeof(Record));
    return image;
}

// Returns void because ASSERT_LE needs it; a failed assertion leaves this helper only, and the
// calling test goes on. A wrong byte is reported and the next case is still compared.
void expectBytes(const Bytes& image, const std::vector<ByteCase>& cases) {
    for (const ByteCase& c : cases) {
        // Must come before the copy, which would otherwise run past the end of the image. The
        // flags of a transport just fit: 106 + 2 = 108, the record size.
        ASSERT_LE(c.offset + c.bytes.size(), image.size()) << c.what;
        const Bytes actual(image.begin() + c.offset, image.begin() + c.offset + c.bytes.size());
        EXPECT_EQ(actual, c.bytes) << c.what << " at offset " << c.offset;
    }
}

// A stored time of day 42066.5 as the eight bytes of a little-endian double.
constexpr double someTime = 42066.5;
// The double is 0x40E48A5000000000: the exponent 15 + 1023 gives 0x40E, and the fraction starts
// with 0x48A5. The value is exact in binary, so no rounding enters the comparison.
const Bytes someTimeBytes{0x00, 0x00, 0x00, 0x00, 0x50, 0x8A, 0xE4, 0x40};

TEST(RecordLayout, Canmsg20) {
    canmsg20 m{};
    m.position = makeCanPosition(0x1E0, 3);
    m.zone = 0x12;
    m.sender = pcAddress;
    m.receiver = 5;
    m.command = 70;
    m.length = 3;
    m.kind = canKindNormal;
    // Only the third byte differs, so a reversed trailer would start with 0x99 and fail.
    m.trailer[0] = 0x59;
    m.trailer[1] = 0x59;
    m.trailer[2] = 0x99;
    m.flags = canFlagExtended;
    m.data[0] = 1;
    m.data[1] = 2;
    m.data[2] = 3;
    m.time = someTime;

    expectBytes(imageOf(m),
                {
                    {"position word, line index in the top nibble", 0, {0xE0, 0x01, 0x00, 0x30}},
                    {"zone, sender, receiver, command", 4, {0x12, 252, 5, 70}},
                    {"length and kind", 8, {3, 5}},
                    {"trailer, last line byte first", 10, {0x59, 0x59, 0x99}},
                    {"flags", 13, {0x01}},
                    {"data D0 to D9", 14, {1, 2, 3, 0, 0, 0, 0, 0, 0, 0}},
                    {"time", 24, someTimeBytes},
                });
}

// The start time is an eight-byte double at offset 4, which holds only while the struct is packed;
// the usual 64-bit alignment would move it to 8.
TEST(RecordLayout, Transport) {
    transport t{};
    // Expected as 0x1B0, which is 432 = 4 * 108, so this case also fixes the record size at 108
    // bytes.
    t.ownoffset = 4 * sizeof(transport);
    t.starttime = someTime;
    t.dest[0] = 0x123456;
    t.dest[3] = 0xEFF0;
    t.kind = 17;
    t.sendstation = makeDeviceId(0x0C, 3);
    t.deststation = makeDeviceId(0x0C, 0x85);
    t.tan = 0x01020304;
    t.eventrecord = 77;
    t.error = transportNoError;
    t.prevlink = 108;
    t.nextlink = 0;
    t.flags = transportFlagOpen | transportFlagConfirmed | transportFlagClosed;

    expectBytes(imageOf(t), {
                                {"own offset", 0, {0xB0, 0x01, 0x00, 0x00}},
                                {"start time", 4, someTimeBytes},
                                {"destination 1", 28, {0x56, 0x34, 0x12, 0x00}},
                                {"destination 4", 40, {0xF0, 0xEF, 0x00, 0x00}},
                                {"kind", 46, {17}},
                                {"sending station", 60, {0x03, 0x0C}},
                                {"destination station", 64, {0x85, 0x0C}},
                                {"TAN", 68, {0x04, 0x03, 0x02, 0x01}},
                                {"event record number", 84, {77, 0, 0, 0}},
                                {"error number", 88, {0xFF, 0xFF}},
                                {"previous and next link", 92, {108, 0, 0, 0, 0, 0, 0, 0}},
                                {"flags", 106, {0x11, 0x80}},
                            });
}

TEST(RecordLayout, Event20) {
    event20 e{};
    e.address = 0x0300;
    e.type = 20;
    e.value1 = 0x60;
    e.value2 = 0x0F03030E;
    e.source = 0xA0;
    e.time = someTime;
    // Taken after the fields it covers are set. The expected 0xD6 equals the XOR of the nonzero
    // bytes of address, type, both values and source: 03 ^ 14 ^ 60 ^ 0E ^ 03 ^ 03 ^ 0F ^ A0.
    e.check = event20CheckByte(e);

    expectBytes(imageOf(e), {
                                {"address", 0, {0x00, 0x03}},
                                {"type", 2, {20}},
                                {"check byte", 3, {0xD6}},
                                {"value 1", 4, {0x60, 0, 0, 0}},
                                {"value 2", 8, {0x0E, 0x03, 0x03, 0x0F}},
                                {"source", 12, {0xA0, 0, 0, 0}},
                                {"time", 16, someTimeBytes},
                            });
}

// The check byte has to leave itself out, or recomputing it over a stored record would give
// another value than when it was written.
TEST(Event20Check, IgnoresTheTimeAndTheCheckByteItself) {
    event20 e{};
    e.address = 0x0300;
    e.type = 20;
    e.value1 = 0x60;
    e.value2 = 0x0F03030E;
    e.source = 0xA0;
    const uint8_t check = event20CheckByte(e);

    e.time = someTime;
    e.check = 0x5A;
    EXPECT_EQ(event20CheckByte(e), check);

    e.source = 0xA1;
    EXPECT_NE(event20CheckByte(e), check);
}

TEST(RecordLayout, Langrecord) {
    langrecord r{};
    r.textnr = 580;
    r.language = 16;
    // Copies five characters without a terminator; the zero expected after them comes from the r{}
    // above.
    std::memcpy(r.location, "Form1", 5);
    r.text[0] = u'?';
    r.text[1] = u'?';
    r.text[2] = u'?';
    r.text[59] = u'X';

    expectBytes(imageOf(r), {
                                {"text number", 0, {0x44, 0x02}},
                                {"language", 2, {16}},
                                {"location name", 3, {'F', 'o', 'r', 'm', '1', 0}},
                                {"test value", 34, {0, 0}},
                                {"text, UTF-16", 36, {'?', 0, '?', 0, '?', 0, 0, 0}},
                                {"last text unit", 154, {'X', 0}},
                            });
}

// The expected places fit an index of column * 4 + row: (1, 2) gives 9 and (3, 15) gives 63.
// Characters take two bytes each from offset 2, so they lie at 2 + 18 = 20 and 2 + 126 = 128.
// Blink flags take one byte each from offset 130, so (1, 2) lies at 139.
TEST(RecordLayout, Progdisplay) {
    progdisplay p{};
    p.zone = 255;
    p.chars[progdisplayIndex(1, 2)] = u'A';
    p.blink[progdisplayIndex(1, 2)] = 1;
    p.chars[progdisplayIndex(3, 15)] = u'Z';

    expectBytes(imageOf(p), {
                                {"zone", 0, {255, 0}},
                                {"row 1, column 2", 20, {'A', 0}},
                                {"blink flag of row 1, column 2", 139, {1}},
                                {"row 3, column 15", 128, {'Z', 0}},
                            });
}

TEST(RecordLayout, Zvstatus) {
    zvstatus s{};
    s.id = 0x1205;
    s.status = 0x81;
    s.entries[statusEntryParam1].value = 0x0203;
    s.entries[statusEntryParam64].second = 0x0405;
    s.entries[statusEntryParamFlags].value = 0x00FF;
    s.zonesummary = 3;
    // The error entries end where their times begin: entry 31 fills bytes 212 to 215 and the first
    // time starts at 216. The mask sets the top byte, which comes last in the file.
    s.errors[31] = statusErrorGoneMask;
    s.errortimes[0] = someTime;

    expectBytes(imageOf(s), {
                                {"device id", 0, {0x05, 0x12}},
                                {"status byte", 3, {0x81}},
                                {"parameter 1", 12, {0x03, 0x02}},
                                {"parameter 64, second value", 66, {0x05, 0x04}},
                                {"parameters 16 to 23", 68, {0xFF, 0x00}},
                                {"zone summary", 74, {3}},
                                {"error entry 31", 212, {0, 0, 0, 0xFF}},
                                {"time of error entry 0", 216, someTimeBytes},
                            });
}

TEST(RecordLayout, Zvstatus2) {
    zvstatus2 s{};
    s.id = 0xFFFF;
    s.switchvalues[7] = 2;
    s.version = 0x00042600;
    s.reply70d15[5] = 9;

    expectBytes(imageOf(s), {
                                {"device id", 0, {0xFF, 0xFF}},
                                {"tube switch 7", 17, {2}},
                                {"firmware version", 20, {0x00, 0x26, 0x04, 0x00}},
                                {"last byte of the command-70 reply 15", 72, {9}},
                            });
}

// The gfx part starts at offset 2, right after the device id, so its four-byte numbers lie off a
// four-byte boundary, such as position x at 6. Padding after the id would shift them.
TEST(RecordLayout, Gfxeditrecord) {
    gfxeditrecord r{};
    r.id = makeDeviceId(0x0C, zoneHeadAddress);
    r.gfx.exist3d = 1;
    r.gfx.pos3dx = 10;
    r.gfx.wp[15].z = -1;
    r.gfx.tagposx = -5;
    r.gfx.gfxfarbe = 0x00332211;
    r.gfx.gfxname[0] = u'K';
    r.gfx.gfxname[30] = 0;
    r.waypoint = 15;

    expectBytes(imageOf(r), {
                                {"device id", 0, {0xFE, 0x0C}},
                                {"drawn flag", 2, {1}},
                                {"position x", 2 + 4, {10, 0, 0, 0}},
                                {"waypoint 15 z", 2 + 204, {0xFF, 0xFF, 0xFF, 0xFF}},
                                {"label position x", 2 + 340, {0xFB, 0xFF, 0xFF, 0xFF}},
                                {"colour, red first", 2 + 352, {0x11, 0x22, 0x33, 0x00}},
                                {"label text", 2 + 356, {'K', 0, 0, 0}},
                                {"waypoint byte", 422, {15}},
                            });
}

// The marks for a missing value follow the width of the field: 255, 65535 or -1, with empty texts.
// Only the user number passed in is carried over, and sendemail and pager are 0.
TEST(AbsentUser, IsTheRecordOfAUserThatIsNotThere) {
    const user u = absentUser(7);
    EXPECT_EQ(u.usrnr, 7);
    EXPECT_EQ(u.dest, -1);
    EXPECT_EQ(u.dev, 65535);
    EXPECT_EQ(u.cc, 255);
    EXPECT_TRUE(u.name.empty());
    EXPECT_TRUE(u.phone.empty());
    EXPECT_TRUE(u.email.empty());
    EXPECT_TRUE(u.comment.empty());
    EXPECT_TRUE(u.pagernr.empty());
    EXPECT_EQ(u.access, 65535);
    EXPECT_EQ(u.group, 255);
    EXPECT_EQ(u.mz, 255);
    EXPECT_EQ(u.mzdev, 65535);
    EXPECT_EQ(u.umlgrund, 255);
    EXPECT_EQ(u.umlziel, -1);
    EXPECT_EQ(u.destgroup, 255);
    EXPECT_FALSE(u.aktiv);
    EXPECT_FALSE(u.valid);
    EXPECT_EQ(u.destspeed, 255);
    EXPECT_EQ(u.destprio, 255);
    EXPECT_EQ(u.secrec, 255);
    EXPECT_EQ(u.mzstop, 255);
    EXPECT_EQ(u.mzstopdev, 65535);
    EXPECT_EQ(u.sendemail, 0);
    EXPECT_EQ(u.pager, 0);
}

struct BigEndianCase {
    uint32_t value;
    Bytes bytes;
};

// The written bytes are compared with literals before they are read back, since a round trip alone
// would also succeed if both functions used the wrong order.
TEST(BigEndian, SixteenBitValuesRoundTripHighByteFirst) {
    const std::vector<BigEndianCase> cases{{0x0000, {0x00, 0x00}},
                                           {0x0105, {0x01, 0x05}},
                                           {0x8000, {0x80, 0x00}},
                                           {0xFFFF, {0xFF, 0xFF}}};
    for (const BigEndianCase& c : cases) {
        Bytes buffer(2);
        writeBigEndian16(buffer.data(), static_cast<uint16_t>(c.value));
        EXPECT_EQ(buffer, c.bytes) << c.value;
        EXPECT_EQ(readBigEndian16(buffer.data()), c.value) << c.value;
    }
}

TEST(BigEndian, ThirtyTwoBitValuesRoundTripHighByteFirst) {
    const std::vector<BigEndianCase> cases{{0x00000000, {0x00, 0x00, 0x00, 0x00}},
                                           {0x01020304, {0x01, 0x02, 0x03, 0x04}},
                                           {0x80000001, {0x80, 0x00, 0x00, 0x01}},
                                           {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}}};
    for (const BigEndianCase& c : cases) {
        Bytes buffer(4);
        writeBigEndian32(buffer.data(), c.value);
        EXPECT_EQ(buffer, c.bytes) << c.value;
        EXPECT_EQ(readBigEndian32(buffer.data()), c.value) << c.value;
    }
}

// The fourth byte must not enter the result; a four-byte read would give 0x12345678.
TEST(BigEndian, DestinationNumbersAreThreeBytes) {
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(readBigEndian24(bytes), 0x123456u);
}

TEST(CanPosition, OffsetAndLineShareTheFirstWord) {
    canmsg20 m{};
    m.position = makeCanPosition(0x0FFFFFE0, 15);
    EXPECT_EQ(m.position, 0xFFFFFFE0u);
    EXPECT_EQ(canOffset(m), 0x0FFFFFE0u);
    EXPECT_EQ(canLine(m), 15);

    m.position = makeCanPosition(0x40, 0);
    EXPECT_EQ(canOffset(m), 0x40u);
    EXPECT_EQ(canLine(m), 0);
}

// isDiverterAddress is given the address alone, so the zone has to be taken off with deviceAddress
// first.
TEST(DeviceId, ZoneIsTheHighByteAndAddressTheLowByte) {
    const uint16_t id = makeDeviceId(0x12, 0x85);
    EXPECT_EQ(id, 0x1285);
    EXPECT_EQ(deviceZone(id), 0x12);
    EXPECT_EQ(deviceAddress(id), 0x85);
    EXPECT_TRUE(isDiverterAddress(deviceAddress(id)));
    EXPECT_FALSE(isDiverterAddress(0x03));
}

} // namespace
