/*
 * Pins the results of the TZV20Fkts helpers that turn numbers, addresses, error codes and status
 * bytes into display text. Each test walks a table of inputs and expected results. The tests built
 * on the Fkts fixture load a numbered language table first, in which entry n reads "Tn", so an
 * expected text names the entry that was picked. The cell tests also compare the start and end
 * colours.
 */
#include "shared/model/zvbasic.h"
#include "shared/services/zv20fkts.h"
#include "tests/services/testlanguage.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup, so it stands outside the unnamed
// namespace. A failed colour comparison then prints the value in hexadecimal.
void PrintTo(TColor colour, std::ostream* os) {
    *os << "0x" << std::hex << static_cast<uint32_t>(colour);
}

namespace {

// The table is loaded once before the first test of the suite and shared by the rest, so no test
// here may change it. The plain TEST cases above and below run without this step.
class Fkts : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { loadNumberedTestLanguage(); }
};

TEST(FktsNumbers, hextointReadsBareHexadecimalOnly) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    // One character that is not a hexadecimal digit, blanks and signs included, makes the whole
    // result 0, so a caller cannot tell "xyz" from "00". All 32 bits are used and read as signed,
    // hence -1 for "FFFFFFFF". Length alone does no harm: the twelve digits of "00000000001F"
    // still give 31.
    const Case cases[] = {
        {"1F", 31},
        {"1f", 31},
        {"xyz", 0},
        {"0x10", 0},
        {"", 0},
        {"00", 0},
        {"7FFFFFFF", 0x7FFFFFFF},
        {"FFFFFFFF", -1},
        {"100000000", 0},
        {"00000000001F", 31},
        {" 1F", 0},
        {"1F ", 0},
        {"+1", 0},
        {"-1", 0},
        {"$1F", 0},
        {"1G", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TZV20Fkts::hextoint(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// Each nibble is weighted by its decimal place even when it is above 9, and the flag reports that
// case. 0x1A gives 1 * 10 + 10 = 20, 0xFF gives 15 * 10 + 15 = 165, and 0xF0000000 gives 15 *
// 10000000 = 150000000.
TEST(FktsNumbers, bcdtointReadsEightDecimalNibblesAndFlagsOthers) {
    const struct {
        uint32_t value;
        int32_t result;
        bool error;
    } cases[] = {{0x1234, 1234, false},
                 {0x99, 99, false},
                 {0xFF, 165, true},
                 {0x1A, 20, true},
                 {0, 0, false},
                 {0x99999999, 99999999, false},
                 {0xF0000000, 150000000, true}};
    for (const auto& c : cases) {
        // Reset for each case, because bcdtoint sets the flag but does not clear it; an error from
        // one row would otherwise show in the next.
        bool error = false;
        EXPECT_EQ(TZV20Fkts::bcdtoint(c.value, error), c.result) << std::hex << c.value;
        EXPECT_EQ(error, c.error) << std::hex << c.value;
    }
    // With the flag already set, a valid value must leave it set. A caller can thus convert
    // several values and look at the flag once at the end.
    bool error = true;
    TZV20Fkts::bcdtoint(0x12, error);
    EXPECT_TRUE(error) << "a set flag stays set";
}

TEST(FktsNumbers, inttostrfillPutsZerosBeforeTheWholeText) {
    struct Case {
        int32_t value;
        int width;
        const char* expected;
    };
    // The width counts the minus sign, and the zeros go in front of it: "-5" has two characters,
    // so width 3 adds one zero and gives "0-5". Text that already fills the width is neither cut
    // nor padded, and a width of zero or below adds nothing.
    const Case cases[] = {
        {7, 3, "007"},   {1234, 2, "1234"}, {-5, 3, "0-5"},  {0, 0, "0"},
        {12, 4, "0012"}, {5, -1, "5"},      {-12, 3, "-12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TZV20Fkts::inttostrfill(c.value, c.width), QLatin1String(c.expected))
            << c.value << " width " << c.width;
}

TEST(FktsNames, devaddrstringNamesAddresses) {
    struct Case {
        uint8_t address;
        uint8_t type;
        uint8_t oben;
        const char* expected;
    };
    // Address 0 and those from 249 up have fixed names. From 128 to 248 the letter is W and the
    // number is the address less 128, so 0x85 = 133 gives W5 and 248 gives W120. Below that the
    // type chooses between T and S; for type 39 the third argument decides, with 0 giving T12 and
    // 1 giving S12.
    const Case cases[] = {
        {0, 35, 0, "CC"},    {249, 0, 0, "Ether"},  {250, 0, 0, "SlvCC"}, {251, 0, 0, "Prog"},
        {252, 0, 0, "PC"},   {253, 0, 0, "GU"},     {254, 35, 0, "GB"},   {255, 0, 0, "all"},
        {0x85, 35, 0, "W5"}, {128, 0, 0, "W0"},     {248, 0, 0, "W120"},  {5, 35, 0, "T5"},
        {5, 37, 1, "T5"},    {5, 34, 0, "S5"},      {5, 38, 0, "S5"},     {12, 39, 0, "T12"},
        {12, 39, 1, "S12"},  {127, 255, 0, "S127"}, {1, 0, 0, "S1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TZV20Fkts::devaddrstring(c.address, c.type, c.oben), QLatin1String(c.expected))
            << int(c.address) << " type " << int(c.type) << " oben " << int(c.oben);
}

TEST(FktsNames, devstringIsTheDisplayNameOfTheDevice) {
    zvdevice device{};
    // The device address is the low byte: 0x05 with type 35 reads T5, as in the address table
    // above.
    device.devnr = 0x0105;
    device.cc = 1;
    device.typ = 35;
    EXPECT_EQ(TZV20Fkts::devstring(device), QStringLiteral("Z1 T5"));
    device.devnr = 0x0285;
    // The low byte 0x85 lies in the W range. The expected text is taken from meddevstring, so the
    // two functions must keep agreeing.
    EXPECT_EQ(TZV20Fkts::devstring(device), TZVBasic::meddevstring(device));
}

TEST_F(Fkts, errortextFollowsTheErrorTable) {
    struct Case {
        int16_t error;
        const char* expected;
    };
    // Some codes share a text in pairs, such as 0 with 66 and 4 with 67. Codes 79, 85 and 88 give
    // an empty text on purpose of the table, not the fallback. The fallback prints the number, and
    // is tried in the gaps, just outside the table and at both ends of int16_t.
    const Case cases[] = {
        {-2, "T279"},
        {-1, "T150"},
        {0, "T141"},
        {66, "T141"},
        {1, "T143"},
        {68, "T143"},
        {2, "T144"},
        {69, "T144"},
        {4, "T142"},
        {67, "T142"},
        {65, "T140"},
        {70, "T145"},
        {71, "T153"},
        {72, "T167"},
        {73, "T166"},
        {74, "T161"},
        {75, "T163"},
        {76, "T164"},
        {77, "T165"},
        {78, "T275"},
        {80, "T154"},
        {81, "T146"},
        {82, "T147"},
        {83, "T148"},
        {84, "T149"},
        {86, "T168"},
        {87, "T169"},
        {89, "T162"},
        {90, "T155"},
        {79, ""},
        {85, ""},
        {88, ""},
        {3, "Error# 3"},
        {5, "Error# 5"},
        {64, "Error# 64"},
        {91, "Error# 91"},
        {-3, "Error# -3"},
        {-32768, "Error# -32768"},
        {32767, "Error# 32767"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TZV20Fkts::errortext(c.error), QString::fromUtf8(c.expected)) << c.error;
}

TEST_F(Fkts, fahrttextFollowsTheKindTable) {
    struct Case {
        uint8_t kind;
        const char* expected;
    };
    // Kinds 0 and 1 share an entry. Kinds without one of their own, such as 2, 133 and 255, get
    // T879; 133 checks the gap between 132 and 134.
    const Case cases[] = {
        {0, "T870"},   {1, "T870"},   {16, "T871"},  {17, "T872"},  {18, "T873"},
        {19, "T881"},  {20, "T882"},  {129, "T874"}, {130, "T875"}, {131, "T876"},
        {132, "T877"}, {134, "T878"}, {2, "T879"},   {133, "T879"}, {255, "T879"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TZV20Fkts::fahrttext(c.kind), QLatin1String(c.expected)) << int(c.kind);
}

// The parameters are named after byte positions, and this is the one place that ties them to the
// fields. The braces zero the remaining fields.
zvstatus statusOf(uint16_t id, uint8_t byte3, uint8_t byte4, uint8_t byte5, uint8_t byte6) {
    zvstatus status{};
    status.id = id;
    status.status = byte3;
    status.status2 = byte4;
    status.detail = byte5;
    status.pollcount = byte6;
    return status;
}

TEST_F(Fkts, statustextShowsThePollFaultForEveryMask) {
    // A poll count of 3 outranks the status byte: with no bit set or all of them, and under each
    // single-bit mask, the cell shows T210 alone.
    for (const uint8_t byte3 : {0x00, 0xFF}) {
        const zvstatus status = statusOf(0x0105, byte3, 0, 0, 3);
        for (int bit = 0; bit < 8; ++bit) {
            CellText cell;
            EXPECT_TRUE(TZV20Fkts::statustext(status, uint8_t(1 << bit), cell));
            EXPECT_EQ(cell.text, QStringLiteral(" T210")) << bit;
            EXPECT_EQ(cell.startcolour, TColor::darkRed);
            EXPECT_EQ(cell.endcolour, TColor::red);
        }
    }
}

TEST_F(Fkts, statustextRows) {
    struct Case {
        uint16_t id;
        uint8_t byte3;
        uint8_t byte5;
        uint8_t byte6;
        uint8_t mask;
        bool shown;
        const char* text;
        TColor start;
        TColor end;
    };
    // Only bits that are also in the mask add a text, in bit order: 0xE3 has bits 0, 1, 5, 6 and 7
    // and so gives five. " OK" needs 128 in the mask, which is why 0x01 under mask 128 still reads
    // OK. A nonzero byte5 turns T211 into T208. Bit 7 sets red even when bit 0 has asked for
    // orange. Ids whose low byte is 0 or 0xFE return false.
    const Case cases[] = {
        {0x0105, 0x00, 0, 0, 128, true, " OK", TColor::green, TColor::white},
        {0x0105, 0x00, 0, 1, 1, true, " ", TColor::white, TColor::white},
        {0x0105, 0x01, 0, 0, 128, true, " OK", TColor::green, TColor::white},
        {0x0105, 0x01, 0, 0, 1, true, " T205   ", TColor::orange, TColor::yellow},
        {0x0105, 0x02, 0, 0, 2, true, " T206   ", TColor::white, TColor::white},
        {0x0105, 0x20, 0, 0, 32, true, " T207   ", TColor::white, TColor::white},
        {0x0105, 0x40, 0, 0, 64, true, " T211   ", TColor::white, TColor::white},
        {0x0105, 0x40, 7, 0, 64, true, " T208   ", TColor::white, TColor::white},
        {0x0105, 0x80, 0, 0, 128, true, " T209   ", TColor::darkRed, TColor::red},
        {0x0105, 0x80, 0, 0, 64, true, " ", TColor::white, TColor::white},
        {0x0105, 0xE3, 0, 0, 255, true, " T205   T206   T207   T211   T209   ", TColor::darkRed,
         TColor::red},
        // Bits without a text of their own leave the row "OK".
        {0x0105, 0x1C, 0, 0, 255, true, " OK", TColor::green, TColor::white},
        {0x0100, 0x80, 0, 3, 128, false, " ", TColor::white, TColor::white},
        {0x01FE, 0x80, 0, 0, 128, false, " ", TColor::white, TColor::white},
        {0x0000, 0x00, 0, 0, 128, false, " ", TColor::white, TColor::white},
    };
    for (const Case& c : cases) {
        // Filled with other values beforehand, so the comparison shows that the cell is
        // overwritten even when the function returns false.
        CellText cell{QStringLiteral("left over"), TColor::red, TColor::red};
        EXPECT_EQ(TZV20Fkts::statustext(statusOf(c.id, c.byte3, 0, c.byte5, c.byte6), c.mask, cell),
                  c.shown);
        EXPECT_EQ(cell.text, QLatin1String(c.text)) << c.byte3 << " mask " << int(c.mask);
        EXPECT_EQ(cell.startcolour, c.start) << c.text;
        EXPECT_EQ(cell.endcolour, c.end) << c.text;
    }
}

TEST_F(Fkts, statustext2Rows) {
    struct Case {
        uint16_t id;
        uint8_t byte4;
        uint8_t mask;
        bool shown;
        const char* text;
        TColor start;
        TColor end;
    };
    // Bit 0 gives T427, bit 1 T426, and bits 2 to 6 give T421 to T425; bit 7 has no text. Colours
    // are not ranked by severity: 0x04 alone is red, yet 0x0C ends orange because bit 3 is set
    // too. The mask applies first, so 0xFF under mask 4 leaves T421 only.
    const Case cases[] = {
        {0x0105, 0x7F, 255, true, " T427; T426; T421; T422; T423; T424; T425; ", TColor::darkRed,
         TColor::red},
        {0x0105, 0x01, 255, true, " T427; ", TColor::white, TColor::white},
        {0x0105, 0x04, 255, true, " T421; ", TColor::darkRed, TColor::red},
        {0x0105, 0x0C, 255, true, " T421; T422; ", TColor::orange, TColor::yellow},
        {0x0105, 0xFF, 4, true, " T421; ", TColor::darkRed, TColor::red},
        {0x0105, 0x80, 255, true, " ", TColor::white, TColor::white},
        {0x0105, 0x00, 255, true, " ", TColor::white, TColor::white},
        {0x02FE, 0x7F, 255, false, " ", TColor::white, TColor::white},
        {0x0200, 0x7F, 255, false, " ", TColor::white, TColor::white},
    };
    for (const Case& c : cases) {
        CellText cell{QStringLiteral("left over"), TColor::red, TColor::red};
        EXPECT_EQ(TZV20Fkts::statustext2(statusOf(c.id, 0, c.byte4, 0, 0), c.mask, cell), c.shown);
        EXPECT_EQ(cell.text, QLatin1String(c.text)) << int(c.byte4) << " mask " << int(c.mask);
        EXPECT_EQ(cell.startcolour, c.start) << c.text;
        EXPECT_EQ(cell.endcolour, c.end) << c.text;
    }
}

TEST_F(Fkts, flagtextRows) {
    struct Case {
        uint8_t flag;
        const char* text;
        TColor start;
        TColor end;
    };
    // Zero has a text of its own, T435, which the row with all bits set does not contain. Bit 0x20
    // turns the cell red without adding a text, so 0xFF lists seven texts for eight bits.
    const Case cases[] = {
        {0x00, " T435; ", TColor::green, TColor::white},
        {0x01, " T436; ", TColor::green, TColor::white},
        {0x02, " T437; ", TColor::darkRed, TColor::red},
        {0x20, " ", TColor::darkRed, TColor::red},
        {0xFF, " T436; T437; T438; T439; T440; T441; T442; ", TColor::darkRed, TColor::red},
    };
    for (const Case& c : cases) {
        const CellText cell = TZV20Fkts::flagtext(c.flag);
        EXPECT_EQ(cell.text, QLatin1String(c.text)) << int(c.flag);
        EXPECT_EQ(cell.startcolour, c.start) << int(c.flag);
        EXPECT_EQ(cell.endcolour, c.end) << int(c.flag);
    }
}

} // namespace
