/*
 * Pins down the text form of telegrams on the line in both directions. parseline splits a line of
 * hex pairs into a record, decodeReceivedLine adds the port's zone and rearranges the extended
 * forms, and buildline writes a record as a line or returns an empty one when the form cannot hold
 * it. A damaged line still gives a record, with the damage noted in its flags. The last test
 * passes records through buildline and decodeReceivedLine to show that the two agree.
 */
#include "apps/gateway/lineformat.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Pairs written with blanks for reading; the blanks are not sent.
QByteArray pairs(const char* spaced, bool withCr = true) {
    QByteArray text(spaced);
    text.replace(' ', QByteArray());
    if (withCr)
        text.append('\r');
    return text;
}

// The order of the members is the order of the values in the braces of the tables below. Position
// and time are left out and have to be checked separately.
struct Fields {
    uint8_t zone = 0;
    uint8_t sender = 0;
    uint8_t receiver = 0;
    uint8_t command = 0;
    std::vector<uint8_t> data;
    uint8_t kind = 0;
    uint8_t trailer[3] = {0, 0, 0};
    uint8_t flags = 0;
};

void expectFields(const canmsg20& m, const Fields& f) {
    EXPECT_EQ(m.zone, f.zone);
    EXPECT_EQ(m.sender, f.sender);
    EXPECT_EQ(m.receiver, f.receiver);
    EXPECT_EQ(m.command, f.command);
    // A mismatch ends this helper, so the data and the fields after it are then not compared.
    ASSERT_EQ(m.length, f.data.size());
    // Runs over the whole array, since bytes beyond the length must be 0 and not leftovers.
    for (size_t k = 0; k < canMaxDataLength; ++k)
        EXPECT_EQ(m.data[k], k < f.data.size() ? f.data[k] : 0) << "data " << k;
    EXPECT_EQ(m.kind, f.kind);
    EXPECT_EQ(m.trailer[0], f.trailer[0]);
    EXPECT_EQ(m.trailer[1], f.trailer[1]);
    EXPECT_EQ(m.trailer[2], f.trailer[2]);
    EXPECT_EQ(m.flags, f.flags);
}

// Takes kind and flags before the data, so that the data list stands last in the tables;
// maketelegram wants them after it.
canmsg20 record(uint8_t zone, uint8_t sender, uint8_t receiver, uint8_t command, uint8_t kind,
                uint8_t flags, std::vector<uint8_t> data) {
    return maketelegram(zone, sender, receiver, command, data, kind, flags);
}

// In the order of the record, the reverse of the line: 99 59 59 in front of the kind is stored as
// 59, 59, 99.
constexpr uint8_t pcTrailer[3] = {0x59, 0x59, 0x99};

struct ParseCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in its table.
    const char* name;
    QByteArray line;
    bool lineError;
    Fields expected;
};

class ParseLine : public testing::TestWithParam<ParseCase> {};

// What cannot be read gives 0: a pair that is not hex does so without a flag, while a line that is
// too short is also marked as damaged.
TEST_P(ParseLine, FillsHeaderDataTrailerAndFlags) {
    const ParseCase& c = GetParam();
    expectFields(parseline(c.line, c.lineError, 0), c.expected);
}

// The first pair counts the pairs of the line, itself included: 0B is 11, that is 8 fixed pairs
// and 3 of data. With 80 added the line is extended. In the expected flags 0x80 marks damage, 0x20
// a count out of range, 0x10 a line that does not fit its count or has no CR, 0x08 the port's
// error mark and 0x01 the extended form. So 93 counts 19, above the limit of 16: 8 data bytes are
// taken, and the flags are 0x80 + 0x20 + 0x01 = 0xA1.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseLine,
    testing::Values(
        ParseCase{"CleanNormal",
                  pairs("0B FC 05 46 01 02 03 99 59 59 05"),
                  false,
                  {0, 252, 5, 70, {1, 2, 3}, 5, {0x59, 0x59, 0x99}, 0}},
        ParseCase{"LowerCaseHex",
                  pairs("0b fc 05 46 0a bc ff 99 59 59 05"),
                  false,
                  {0, 252, 5, 70, {0x0A, 0xBC, 0xFF}, 5, {0x59, 0x59, 0x99}, 0}},
        // One stray character: the data shift from the start, the trailer and the kind are
        // still read from the end.
        ParseCase{"StrayCharacter",
                  pairs("0B FC 05 46 A 01 02 03 99 59 59 05"),
                  false,
                  {0, 252, 5, 70, {0xA0, 0x10, 0x20}, 5, {0x59, 0x59, 0x99}, 0x90}},
        ParseCase{"LengthByteBelowEight",
                  pairs("05 FC 05 46 99 59 59 05"),
                  false,
                  {0, 252, 5, 70, {}, 5, {0x59, 0x59, 0x99}, 0xA0}},
        ParseCase{"ExtendedLengthAboveSixteen",
                  pairs("93 FC 05 46 01 02 03 04 05 06 07 08 99 59 59 07"),
                  false,
                  {0, 252, 5, 70, {1, 2, 3, 4, 5, 6, 7, 8}, 7, {0x59, 0x59, 0x99}, 0xA1}},
        ParseCase{"WrongLengthByte",
                  pairs("0C FC 05 46 01 02 03 99 59 59 05"),
                  false,
                  {0, 252, 5, 70, {1, 2, 3, 0x99}, 5, {0x59, 0x59, 0x99}, 0x90}},
        ParseCase{"PortErrorMark",
                  pairs("0B FC 05 46 01 02 03 99 59 59 05"),
                  true,
                  {0, 252, 5, 70, {1, 2, 3}, 5, {0x59, 0x59, 0x99}, 0x88}},
        ParseCase{"LowerCaseHexDigits",
                  pairs("0b fc 05 4a 01 02 03 99 59 59 05"),
                  false,
                  {0, 252, 5, 74, {1, 2, 3}, 5, {0x59, 0x59, 0x99}, 0}},
        ParseCase{"NonHexPairReadsZero",
                  pairs("0B FC 05 G6 01 02 03 99 59 59 05"),
                  false,
                  {0, 252, 5, 0, {1, 2, 3}, 5, {0x59, 0x59, 0x99}, 0}},
        // Far too short: whatever the line lacks reads 0, nothing before or after it is read.
        ParseCase{"ShortLineReadsOnlyItsOwnCharacters",
                  pairs("0B FC 05"),
                  false,
                  {0, 252, 5, 0, {0, 0, 0}, 5, {0xFC, 0x0B, 0}, 0x90}},
        ParseCase{"OddCharacterAtEnd",
                  pairs("0B FC 0"),
                  false,
                  {0, 252, 0, 0, {0, 0, 0}, 0xC0, {0xBF, 0, 0}, 0x90}},
        ParseCase{"EmptyLine", pairs(""), false, {0, 0, 0, 0, {}, 0, {0, 0, 0}, 0xB0}},
        // A fragment cut off by the buffer limit has no CR: damaged, whatever it holds.
        ParseCase{"FragmentWithoutCr",
                  pairs("0B FC 05 46 01 02 03 99 59 59 05", false),
                  false,
                  {0, 252, 5, 70, {1, 2, 3}, 5, {0x59, 0x59, 0x99}, 0x90}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(ParseLine, StampsTheArrivalTimeAndLeavesPositionAndZoneToTheCaller) {
    const ZvDateTime arrival = 46000.5;
    const canmsg20 m = parseline(pairs("0B FC 05 46 01 02 03 99 59 59 05"), false, arrival);
    EXPECT_EQ(m.time, arrival);
    EXPECT_EQ(m.position, 0u);
    EXPECT_EQ(m.zone, 0);
}

struct ReceiveCase {
    const char* name;
    QByteArray line;
    Fields expected;
};

class DecodeReceivedLine : public testing::TestWithParam<ReceiveCase> {};

// Differs from the zone bytes 0, 3 and FF in the lines, so a case shows where its zone came from.
constexpr uint8_t portZone = 7;

TEST_P(DecodeReceivedLine, RewritesExtendedKinds) {
    const ReceiveCase& c = GetParam();
    expectFields(decodeReceivedLine(c.line, false, portZone, 0), c.expected);
}

// Kind 8 has its last data byte in the command place: 33 11 22 becomes 11 22 33. Kind 9 has
// neither receiver nor command: 8A counts 10 pairs, and without 2 in front and 4 at the end 4 data
// bytes remain. Both get command 202, kind 9 also receiver 255. Kind 10 stays as parsed and is
// marked 0x80. With kind 5 the first data byte is the zone and leaves the data; 00 and FF there
// mean the port's zone.
INSTANTIATE_TEST_SUITE_P(
    Lines, DecodeReceivedLine,
    testing::Values(
        ReceiveCase{"NormalKeepsPortZone",
                    pairs("0B FC 05 46 01 02 03 99 59 59 05"),
                    {portZone, 252, 5, 70, {1, 2, 3}, 5, {0x59, 0x59, 0x99}, 0}},
        ReceiveCase{"Kind8LastDataByteInCommandPlace",
                    pairs("8A 00 FF 33 11 22 99 59 59 08"),
                    {portZone, 0, 255, 202, {0x11, 0x22, 0x33}, 8, {0x59, 0x59, 0x99}, 0x01}},
        ReceiveCase{"Kind8WithoutFurtherData",
                    pairs("88 00 FF 33 99 59 59 08"),
                    {portZone, 0, 255, 202, {0x33}, 8, {0x59, 0x59, 0x99}, 0xA1}},
        ReceiveCase{"Kind9NoReceiverNoCommand",
                    pairs("8A 05 01 02 03 04 99 59 59 09"),
                    {portZone, 5, 255, 202, {1, 2, 3, 4}, 9, {0x59, 0x59, 0x99}, 0x01}},
        ReceiveCase{"Kind9DataLengthZero",
                    pairs("88 05 01 02 99 59 59 09"),
                    {portZone, 5, 255, 202, {1, 2}, 9, {0x59, 0x59, 0x99}, 0xA1}},
        ReceiveCase{
            "Kind9FullLine",
            pairs("90 05 01 02 03 04 05 06 07 08 09 0A 99 59 59 09"),
            {portZone, 5, 255, 202, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 9, {0x59, 0x59, 0x99}, 0x01}},
        ReceiveCase{"Kind10Unchanged",
                    pairs("8B FC 05 46 01 02 03 99 59 59 0A"),
                    {portZone, 252, 5, 70, {1, 2, 3}, 10, {0x59, 0x59, 0x99}, 0x81}},
        ReceiveCase{"OtherKindCarriesZone",
                    pairs("8C FC 05 46 03 01 02 03 99 59 59 05"),
                    {3, 252, 5, 70, {1, 2, 3}, 5, {0x59, 0x59, 0x99}, 0x01}},
        ReceiveCase{"OtherKindZone00KeepsPortZone",
                    pairs("8C FC 05 46 00 01 02 03 99 59 59 05"),
                    {portZone, 252, 5, 70, {1, 2, 3}, 5, {0x59, 0x59, 0x99}, 0x01}},
        ReceiveCase{"OtherKindZoneFFKeepsPortZone",
                    pairs("8C FC 05 46 FF 01 02 03 99 59 59 05"),
                    {portZone, 252, 5, 70, {1, 2, 3}, 5, {0x59, 0x59, 0x99}, 0x01}},
        ReceiveCase{"OtherKindWithoutData",
                    pairs("88 FC 05 46 99 59 59 05"),
                    {portZone, 252, 5, 70, {}, 5, {0x59, 0x59, 0x99}, 0xA1}}),
    [](const testing::TestParamInfo<ReceiveCase>& info) { return std::string(info.param.name); });

struct BuildCase {
    const char* name;
    canmsg20 record;
    // The bit of value 2 asks for the short form, without count, trailer and kind; extended
    // records ignore it.
    uint8_t lineOptions;
    QByteArray line;
};

class BuildLine : public testing::TestWithParam<BuildCase> {};

TEST_P(BuildLine, WritesTheFormOfTheRecord) {
    const BuildCase& c = GetParam();
    EXPECT_EQ(buildline(c.record, c.lineOptions), c.line);
}

// Its zone 3 does not show in the lines, as the normal form carries no zone.
const canmsg20 normal3 = record(3, 252, 5, 70, 5, 0, {1, 2, 3});

// A full form ends at 16 pairs, which sets the data limit: 8 bytes for a normal record, 7 for an
// extended one that carries its zone, 9 for kind 8 with one byte in the command place, and 10 for
// kind 9, which also uses the receiver and command places. Kind 8 needs at least one byte to fill
// the command place.
INSTANTIATE_TEST_SUITE_P(
    Records, BuildLine,
    testing::Values(
        BuildCase{"Normal", normal3, 0, pairs("0B FC 05 46 01 02 03 99 59 59 05")},
        BuildCase{"NormalOption1", normal3, 1, pairs("0B FC 05 46 01 02 03 99 59 59 05")},
        BuildCase{"ShortForm", normal3, 2, pairs("FC 05 46 01 02 03")},
        BuildCase{"ShortFormOption3", normal3, 3, pairs("FC 05 46 01 02 03")},
        BuildCase{"NormalUpperCaseDigits", record(1, 0xAB, 0xCD, 0xEF, 5, 0, {0xFA}), 0,
                  pairs("09 AB CD EF FA 99 59 59 05")},
        BuildCase{"NormalEightBytes", record(1, 252, 0, 9, 5, 0, {1, 2, 3, 4, 5, 6, 7, 8}), 0,
                  pairs("10 FC 00 09 01 02 03 04 05 06 07 08 99 59 59 05")},
        BuildCase{"ShortFormTenBytes", record(1, 252, 0, 9, 5, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
                  2, pairs("FC 00 09 01 02 03 04 05 06 07 08 09 0A")},
        BuildCase{"ExtendedIgnoresShortForm", record(3, 252, 5, 70, 5, 1, {1, 2, 3}), 2,
                  pairs("8C FC 05 46 03 01 02 03 99 59 59 05")},
        BuildCase{"Kind8", record(3, 0, 255, 202, 8, 1, {0x11, 0x22, 0x33}), 0,
                  pairs("8A 00 FF 33 11 22 99 59 59 08")},
        BuildCase{"Kind9", record(3, 252, 255, 202, 9, 1, {1, 2, 3, 4}), 0,
                  pairs("8A FC 01 02 03 04 99 59 59 09")},
        BuildCase{"Kind9TenBytes", record(3, 252, 255, 202, 9, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
                  0, pairs("90 FC 01 02 03 04 05 06 07 08 09 0A 99 59 59 09")},
        BuildCase{"Kind10WithZone", record(4, 252, 5, 70, 10, 1, {1}), 0,
                  pairs("8A FC 05 46 04 01 99 59 59 0A")},
        BuildCase{"OtherKindSevenBytes", record(3, 252, 5, 70, 5, 1, {1, 2, 3, 4, 5, 6, 7}), 0,
                  pairs("90 FC 05 46 03 01 02 03 04 05 06 07 99 59 59 05")},
        // Records that their form cannot carry get no line at all.
        BuildCase{"NormalNineBytes", record(3, 252, 5, 70, 5, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}), 0,
                  QByteArray()},
        BuildCase{"Kind8WithoutData", record(3, 0, 255, 202, 8, 1, {}), 0, QByteArray()},
        BuildCase{"Kind8TenBytes", record(3, 0, 255, 202, 8, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 0,
                  QByteArray()},
        BuildCase{"OtherKindEightBytes", record(3, 252, 5, 70, 5, 1, {1, 2, 3, 4, 5, 6, 7, 8}), 0,
                  QByteArray()}),
    [](const testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

TEST(BuildLine, RecordLongerThanTenGetsNoLine) {
    canmsg20 m = normal3;
    // Only the length field is changed. The short form takes ten bytes, so eleven has to be
    // refused there as well.
    m.length = 11;
    EXPECT_TRUE(buildline(m, 0).isEmpty());
    EXPECT_TRUE(buildline(m, zv13ShortLineForm).isEmpty());
}

// What the PC sends must come back through the receive rules as the same telegram: the echo
// check compares exactly these fields.
TEST(BuildLine, EveryFormButTheShortOneParsesBackToTheRecord) {
    // Forms that carry no zone use portZone, and kinds 8 and 9 use command 202, because decoding
    // fills in these values. The longest data of the forms are included: 8, 7, 9 and 10 bytes.
    const std::vector<canmsg20> records = {
        record(portZone, 252, 5, 70, 5, 0, {}),
        record(portZone, 252, 5, 70, 5, 0, {1, 2, 3, 4, 5, 6, 7, 8}),
        record(portZone, 255, 0, 61, 5, 0, {58}),
        record(3, 252, 5, 200, 5, 1, {3, 1, 16, 128, 0, 251}),
        record(200, 252, 5, 206, 5, 1, {3, 1, 2, 3}),
        record(portZone, 252, 5, 70, 5, 1, {1, 2, 3, 4, 5, 6, 7}),
        record(portZone, 0, 255, 202, 8, 1, {0x41, 0x42}),
        record(portZone, 0, 255, 202, 8, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
        record(portZone, 252, 255, 202, 9, 1, {1, 2, 3}),
        record(portZone, 252, 255, 202, 9, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
    };
    for (const canmsg20& sent : records) {
        const QByteArray line = buildline(sent, 0);
        // An empty line would still decode to a record, so it is caught here.
        ASSERT_FALSE(line.isEmpty());
        const canmsg20 back = decodeReceivedLine(line, false, portZone, 0);
        SCOPED_TRACE(line.toStdString());
        // The trailer is compared with the fixed bytes written by buildline, not with the one in
        // sent.
        expectFields(back, {sent.zone,
                            sent.sender,
                            sent.receiver,
                            sent.command,
                            std::vector<uint8_t>(sent.data, sent.data + sent.length),
                            sent.kind,
                            {pcTrailer[0], pcTrailer[1], pcTrailer[2]},
                            sent.flags});
    }
}

} // namespace
