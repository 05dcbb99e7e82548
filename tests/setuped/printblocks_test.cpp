/*
 * Checks the printed setup sheets from single values up to whole blocks. A small plant is written
 * into a setup document, DeviceRefNames reads device names from it, and PrintBlocks uses those
 * names and the language texts to turn a record into text cells. The tests look cells up by row
 * and column and also compare the number of lines, so a row added or dropped shows up even where
 * no cell is checked. PrintGrid is tested apart from this, as pure arithmetic between sheet and
 * printer pixels.
 */
#include "apps/setuped/devicerefnames.h"
#include "apps/setuped/printblocks.h"
#include "apps/setuped/printgrid.h"
#include "apps/setuped/printvalues.h"
#include "tests/setuped/printplant.h"
#include "tests/setuped/treefixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace col = printcolumns;

namespace {

// A plant whose names the blocks refer to: CC1 with zone 1, diverters W3 (address 0x83) and
// W120 (address 248, past the diverter references) and station S5, and CC2 whose station S5 must
// not answer for CC1.
IniDocument referencePlant() {
    printplant::Plant plant;
    plant.add(printplant::cc(1));
    plant.add(printplant::zone(1, 1));
    plant.add(printplant::device(1, 1, 0x83, 12));
    plant.add(printplant::device(1, 1, 248, 12));
    plant.add(printplant::device(1, 1, 5, 20));
    plant.add(printplant::cc(2));
    plant.add(printplant::zone(2, 2));
    // This repeats device number 5 from CC1 in another zone, so a lookup that ignored the central
    // control could return Z2 S5 where Z1 S5 is due.
    plant.add(printplant::device(2, 2, 5, 20));
    IniDocument setup;
    plant.write(setup);
    return setup;
}

class Blocks : public ::testing::Test {
  protected:
    // Expected cells are put together from the same language table the blocks use, so a changed
    // wording does not break the tests, but a wrong text number does.
    QString t(int number) const { return testLanguage().gettext(number); }

    // The order of these members matters: names is built from setup, and blocks is built from
    // names.
    IniDocument setup = referencePlant();
    DeviceRefNames names{setup};
    PrintBlocks blocks{testLanguage(), names};
};

} // namespace

TEST(PrintValues, ShowLettersDestinationsAndCheckBoxes) {
    EXPECT_EQ(printvalues::letter(0), u"A"_s);
    EXPECT_EQ(printvalues::letter(7), u"H"_s);
    // A value whose hex digits are all decimal is shown without leading zeros, as 0x1234 becomes
    // 1234. One with a letter is filled up to six digits, so 0x1A becomes 00001A. The table is
    // unsigned so that FFFFFFFF can be written directly; the cast below turns it into the signed
    // field type.
    const std::vector<std::pair<uint32_t, QString>> destinations{
        {0x00001234, u"1234"_s},     {0, u"0"_s},         {0x99999999, u"99999999"_s},
        {0xFFFFFFFF, u"FFFFFFFF"_s}, {0x1A, u"00001A"_s},
    };
    for (const auto& [field, shown] : destinations)
        EXPECT_EQ(printvalues::destination(static_cast<int32_t>(field)), shown) << field;
    EXPECT_EQ(printvalues::checkbox(u"History on"_s, true), u"History on: [X]"_s);
    EXPECT_EQ(printvalues::checkbox(u"History on"_s, false), u"History on: [  ]"_s);
}

TEST(PrintGridTest, MapsTheSheetOntoThePrinterPage) {
    // An A4 page at 300 dpi.
    const PrintGrid grid(2480, 3508, 45);
    // Sheet positions are tenths of a millimetre on a page of 2100 by 2970. One centimetre is 100
    // units, so 100 * 2480 / 2100 gives 118 pixels after integer division.
    EXPECT_EQ(grid.cmX(), 118);
    EXPECT_EQ(grid.cmY(), 118);
    // The line height is in sheet units, not pixels: 50 * 2970 / 3508 is 42, and 2770 / 42 gives
    // 65 full lines.
    EXPECT_EQ(grid.lineHeight(), 50 * 2970 / 3508);
    EXPECT_EQ(grid.linesPerPage(), 2770 / grid.lineHeight());
    EXPECT_EQ(grid.pixel(0, 0), QPoint(118, 118));
    // The margin of 100 units is added before scaling, so x 950 becomes 1050 and lands on pixel
    // 1240, the middle of the page.
    EXPECT_EQ(grid.pixel(950, 2700), QPoint(1050 * 2480 / 2100, 2800 * 3508 / 2970));
    // The right and lower centimetres are kept free, which leaves limits of 2362 and 3390 pixels.
    // This point lands on 2326 and 3389, just inside. In the next two lines x 1920 lands on 2385
    // and y 2800 on 3425, both outside.
    EXPECT_TRUE(grid.printable(grid.pixel(1870, 2770)));
    EXPECT_FALSE(grid.printable(grid.pixel(1920, 0)));
    EXPECT_FALSE(grid.printable(grid.pixel(0, 2800)));
    // A text running into the right centimetre is cut there.
    EXPECT_EQ(grid.textrect(QPoint(2300, 100), 500, 40), QRect(2300, 100, 2480 - 118 - 2300, 40));
    // Two lines of 42 units make 99 pixels, so the frame ends at y 217. A QRect built from two
    // points includes both corners.
    EXPECT_EQ(grid.frame(0, 2),
              QRect(QPoint(118, 118), QPoint(2480 - 118, 118 + 2 * 42 * 3508 / 2970)));
}

// A reference from 0x81 up to 247 names a diverter by its low seven bits, so 0x83 is W3. Both 0
// and 0x80 stand for the central control itself. A number without an index entry falls back to D
// and the number, as does number 5 under CC3, which the plant does not have.
TEST_F(Blocks, DeviceRefNamesFollowTheIndexByCcAndNumber) {
    EXPECT_EQ(names.name(1, 254), u"root"_s);
    EXPECT_EQ(names.name(1, 5), u"Z1 S5"_s);
    EXPECT_EQ(names.name(2, 5), u"Z2 S5"_s);
    EXPECT_EQ(names.name(1, 0x83), u"Z1 W3"_s);
    EXPECT_EQ(names.name(1, 0), u"CC1"_s);
    EXPECT_EQ(names.name(1, 0x80), u"CC1"_s);
    EXPECT_EQ(names.name(1, 7), u"D7"_s);
    EXPECT_EQ(names.name(3, 5), u"D5"_s);
    // Address 3 is a station number: the diverter W3 does not answer for it.
    EXPECT_EQ(names.name(1, 3), u"D3"_s);
    // References from 248 on are searched as stations, even where a diverter holds the address.
    EXPECT_EQ(names.name(1, 248), u"D248"_s);
}

// The lookup key is central control and device number, without the zone. Both devices are number 5
// of CC1, so the second entry replaces the first and zone 4 appears in the name.
TEST_F(Blocks, TheLaterIndexEntryNamesAReferenceWhateverItsZone) {
    printplant::Plant plant;
    plant.add(printplant::device(1, 1, 5, 20));
    plant.add(printplant::device(1, 4, 5, 21));
    IniDocument twice;
    plant.write(twice);
    EXPECT_EQ(DeviceRefNames(twice).name(1, 5), u"Z4 S5"_s);
}

// The language's labels mostly end in a colon already; the printout adds none of its own then.
TEST(PrintValues, ALabelGetsOneColonBeforeItsValue) {
    // Only what is missing gets added: a bare label gains colon and space, one ending in a colon
    // gains the space, and one ending in both stays as it is. A space in front of the colon is
    // kept.
    const std::pair<QString, QString> cases[] = {
        {u"Digits"_s, u"Digits: "_s},
        {u"Menu:"_s, u"Menu: "_s},
        {u"Position: "_s, u"Position: "_s},
        {u"Printer :"_s, u"Printer : "_s},
    };
    for (const auto& [label, shown] : cases)
        EXPECT_EQ(printvalues::labelled(label), shown) << label.toStdString();
    EXPECT_EQ(printvalues::checkbox(u"History on:"_s, true), u"History on: [X]"_s);
}

// The values are picked to reach each kind of output. A number without a text, such as language 9,
// prints question marks, while an absent choice prints dashes. Letters count from 0, so 2 prints
// as C, and 8 lies past H and prints as dashes.
TEST_F(Blocks, CentralControlBlock) {
    zvCC r = printplant::cc(1);
    r.menulang = 1;
    r.statlang = 9;
    r.digits = 4;
    r.feuerrs = 2;
    r.feuerrx = 2;
    r.alarmrs = 8;
    r.alarmrx = 1;
    r.relaisdev = 5;
    r.relaisaks = 7;
    r.prtendlos = 1;
    r.emptymode = 1;
    r.masterccrs = 0;
    r.historyon = 1;
    r.statbycc = 0x83;
    const PrintBlock b = blocks.ccblock(r);
    EXPECT_EQ(b.lines, 24);
    EXPECT_EQ(b.at(1, col::blockTitle), t(321) + u"  1"_s);
    EXPECT_EQ(b.at(4, col::left), t(365) + u" "_s + t(621));
    EXPECT_EQ(b.at(4, col::right), t(366) + u" ???"_s);
    EXPECT_EQ(b.at(6, col::heading), t(362) + u" 4"_s);
    EXPECT_EQ(b.at(9, col::left), t(367) + u" C"_s);
    EXPECT_EQ(b.at(9, col::right), t(368) + u" ---"_s);
    EXPECT_EQ(b.at(10, col::left), t(369) + u" ---"_s);
    EXPECT_EQ(b.at(10, col::right), t(370) + u" "_s + t(651));
    // Device 5 is looked up under the record's own central control, so the station of the same
    // number in CC2 must not appear.
    EXPECT_EQ(b.at(11, col::left), t(371) + u" Z1 S5"_s);
    EXPECT_EQ(b.at(11, col::right), t(372) + u" ---"_s);
    EXPECT_EQ(b.at(14, col::left), t(373) + u": [X]"_s);
    EXPECT_EQ(b.at(14, col::right), t(374) + u": [  ]"_s);
    EXPECT_EQ(b.at(15, col::left), t(375) + u": [X]"_s);
    EXPECT_EQ(b.at(15, col::right), t(376) + u": [  ]"_s);
    EXPECT_EQ(b.at(19, col::left), t(378) + u" "_s + t(653));
    EXPECT_EQ(b.at(19, col::right), t(379) + u" ---"_s);
    EXPECT_EQ(b.at(21, col::left), t(381) + u": [X]"_s);
    EXPECT_EQ(b.at(21, col::right), t(382) + u": [  ]"_s);
    EXPECT_EQ(b.at(22, col::left), t(396) + u": Z1 W3"_s);
}

TEST_F(Blocks, ZoneBlock) {
    zvZone r = printplant::zone(1, 1);
    r.segnr = 2;
    r.lumpdest = 0x1234;
    r.glumpdest = static_cast<int32_t>(0xFFFFFFFF);
    r.fahrroutine = 4;
    // The check box in row 8 on the right is inverted: 0 prints a cross, and 1, set further down,
    // prints an empty box.
    r.Berror = 0;
    r.blowertyp = 6;
    r.blowerdev = 7;
    r.blowerMZ = 3;
    r.blowerGU = 8;
    // Speed is printed as tenths, so 12 reads 1.2.
    r.speed = 12;
    // Bits 0 and 2 are set, which crosses S and GB in row 19 and leaves the other three boxes
    // empty.
    r.blowercap = 0x05;
    r.phasenwd = 1;
    r.spare75 = 255; // as every read of the setup file leaves it
    const PrintBlock b = blocks.zoneblock(r);
    EXPECT_EQ(b.lines, 26);
    EXPECT_EQ(b.at(1, col::right), t(322) + u"  1"_s);
    EXPECT_EQ(b.at(3, col::heading), t(384) + u" 2"_s);
    EXPECT_EQ(b.at(3, col::right), t(383) + u" root"_s);
    EXPECT_EQ(b.at(6, col::heading), t(391) + u" ---"_s);
    EXPECT_EQ(b.at(8, col::heading), t(392) + u": [  ]"_s);
    EXPECT_EQ(b.at(8, col::right), t(393) + u": [X]"_s);
    EXPECT_EQ(b.at(9, col::right), t(397) + u": [X]"_s);
    EXPECT_EQ(b.at(11, col::heading), t(385) + u" 1234"_s);
    EXPECT_EQ(b.at(11, col::right), t(386) + u" FFFFFFFF"_s);
    EXPECT_EQ(b.at(15, col::left), t(500) + u" ---"_s);
    EXPECT_EQ(b.at(15, col::right), t(501) + u" A7"_s);
    EXPECT_EQ(b.at(16, col::right), t(503) + u" 3"_s);
    EXPECT_EQ(b.at(16, col::third), t(502) + u" ---"_s);
    EXPECT_EQ(b.at(18, col::left), t(507) + u" 1.2"_s);
    EXPECT_EQ(b.at(19, col::left), t(509) + u" S[X] B[  ] GB[X] LU[  ] AirDiv[  ] "_s);
    EXPECT_EQ(b.at(20, col::left), t(510) + u" B"_s);
    EXPECT_EQ(b.at(24, col::right), t(515) + u" [X] "_s);

    // The block b was built from the earlier values and does not follow these changes, so each
    // check below builds a new one.
    r.blowerdev = 255;
    r.Berror = 1;
    r.blowercap = 0;
    EXPECT_EQ(blocks.zoneblock(r).at(15, col::right), t(501) + u" ---"_s);
    EXPECT_EQ(blocks.zoneblock(r).at(8, col::right), t(393) + u": [  ]"_s);
    // The empty box in this row has one blank, while the other check boxes have two.
    EXPECT_EQ(blocks.zoneblock(r).at(24, col::right), t(515) + u" [ ] "_s);
    r.blowerdev = 5;
    // A blower device found in the index prints its name. Number 7, which has no entry, printed as
    // A7 above and not as D7, and 255 prints dashes.
    EXPECT_EQ(blocks.zoneblock(r).at(15, col::right), t(501) + u" Z1 S5"_s);
}

TEST_F(Blocks, FullStationRows) {
    zvdevice node = printplant::device(1, 1, 5, 20);
    // Several fields are scaled for print by integer arithmetic: dist 125 shows as 12, RSBdelay 12
    // as 120ms and returntime 3 as 30.
    node.dist = 125;
    node.sendrfid = 3;
    node.aks = 0x06;
    node.umlgrund = 64;
    node.RSBdelay[0] = 12;
    node.sendcmd[1] = 17;
    node.dial[2] = 37;
    // The digits are stored as hex, so 0x4711 prints as 4711. The index 3 is printed in front of
    // them.
    node.kurzwahl[3] = 0x4711;
    node.brakeswitch[2] = 8;
    node.recrfid = 2;
    // Three outcomes share row 31: mode 4 has a text, 5 has none and prints question marks, and
    // the third entry, left as the plant helper set it, prints dashes.
    node.sendsecmode[0] = 4;
    node.sendsecmode[1] = 5;
    node.recsecakt = 2;
    node.gruppe = 9;
    node.returntime = 3;
    struct Row {
        int row;
        int x;
        QString text;
    };
    const std::vector<Row> rows{
        {1, col::right, t(323) + u"  Z1 S5"_s},
        {3, col::heading, t(324) + u"  "_s + t(586)},
        {5, col::heading, t(516) + u"  root"_s},
        {6, col::heading, t(518) + u"  12"_s},
        {6, col::right, t(519) + u"  "_s + t(680)},
        {7, col::heading, t(520) + u"  ---"_s},
        {7, col::right, t(521) + u"  "_s + t(685)},
        {11, col::left, t(523) + u"1: "_s + t(524) + u" ---"_s},
        {12, col::right, t(525) + u" "_s + t(714)},
        {13, col::left, t(526) + u" "_s + t(720) + u"1"_s},
        {16, col::right, t(528) + u" 3: 4711"_s},
        {23, col::left,
         t(531) + u" "_s + t(523) + u"0: 120ms      "_s + t(523) + u"1: 0ms      "_s + t(523) +
             u"2: 0ms"_s},
        {25, col::left,
         t(533) + u"    "_s + t(523) + u" 0: "_s + t(341) + u"    "_s + t(523) + u" 1: "_s +
             t(341) + u"    "_s + t(523) + u" 2: ---"_s},
        {26, col::left, t(538) + u" "_s + t(721)},
        {27, col::left, t(534) + u" "_s + t(725)},
        {28, col::left, t(536) + u" "_s + t(732)},
        {31, col::left,
         t(539) + u"       "_s + t(523) + u" 0: "_s + t(743) + u"      "_s + t(523) +
             u" 1:   ???      "_s + t(523) + u" 2:   ---"_s},
        {33, col::right, t(542) + u" "_s + t(756)},
        {34, col::left, t(543) + u"9"_s},
        {34, col::right, t(544) + u"30"_s},
        {36, col::heading, t(546)},
        {37, col::left, t(547) + u"[ - ]"_s},
        {44, col::list,
         u"S: A [  ]   B [  ]   C [  ]   D [  ]   E [  ]   F [  ]   G [  ]   H [  ]   "_s},
        {47, col::left, t(559)},
    };
    const PrintBlock b = blocks.stationblock(node, StationMode::Full);
    for (const Row& row : rows)
        EXPECT_EQ(b.at(row.row, row.x), row.text) << row.row;
    // Type 20 has no motor row: the block ends with the empty row after the motor heading.
    EXPECT_EQ(b.lines, 49);

    // The same record with other codes reaches the fallbacks of rows that showed a text or dashes
    // before.
    node.traffic = 4;
    node.aks = 0x01;
    node.umlgrund = 3;
    const PrintBlock other = blocks.stationblock(node, StationMode::Full);
    EXPECT_EQ(other.at(7, col::heading), t(520) + u"  ???"_s);
    EXPECT_EQ(other.at(28, col::left), t(536) + u" ---"_s);
    EXPECT_EQ(other.at(27, col::left), t(534) + u" ???"_s);
}

// Rows count from 0 and the motor heading stands in row 47, so the first motor is in row 48 and
// each motor adds one line to the 49 of a station without motors.
TEST_F(Blocks, MotorRowsByType) {
    struct Case {
        uint8_t typ;
        int motorRows;
    };
    for (const Case& c :
         std::vector<Case>{{20, 0}, {21, 1}, {22, 2}, {35, 0}, {44, 0}, {45, 1}, {46, 0}}) {
        zvdevice node = printplant::device(1, 1, 5, c.typ);
        // Index 1 of the motor values chooses the text printed first, so 16 gives text 765. Index
        // 3 is printed next and index 0 last.
        node.motpar[0][1] = 16;
        node.motpar[0][3] = 7;
        const PrintBlock b = blocks.stationblock(node, StationMode::Full);
        EXPECT_EQ(b.lines, 49 + c.motorRows) << int(c.typ);
        if (c.motorRows == 1) {
            EXPECT_EQ(b.at(48, col::list), t(560) + u" "_s + t(765) + u"     "_s + t(561) +
                                               u" 7     "_s + t(563) + u" 0     "_s + t(562) +
                                               u" 0"_s);
        }
        // A single motor has no number in its row. With two, the rows are numbered from M0, so row
        // 49 belongs to M1.
        if (c.motorRows == 2) {
            EXPECT_TRUE(b.at(49, col::list).startsWith(t(560) + u" M1: "_s + t(760)));
        }
    }
}

TEST_F(Blocks, BufferStationPrintsThreeMotorsEquipmentAndSlots) {
    zvdevice node = printplant::device(1, 1, 5, 39);
    node.oben = 1;
    // 0x71 has bits 0, 4, 5 and 6 set. The boxes follow the bits upwards from M0 at bit 0 to M2 at
    // bit 3; bit 4 is passed over, so RF0 is bit 5 and RF1 bit 6.
    node.equiped = 0x71; // M0, RF0, RF1 and bit 4, which is not shown
    node.slots = 6;
    node.motpar[2][1] = 99;
    const PrintBlock full = blocks.stationblock(node, StationMode::Full);
    EXPECT_TRUE(full.at(50, col::list).startsWith(t(560) + u" M2: ???"_s));
    EXPECT_EQ(full.at(51, col::list), QString());
    EXPECT_EQ(full.at(52, col::heading), t(564) +
                                             u"    M0: [X]    M1a: [  ]    M1b: [  ]    M2: [  ]"
                                             u"    RF0: [X]    RF1: [X]"_s);
    EXPECT_EQ(full.at(53, col::heading), t(565) + u"6"_s);
    EXPECT_EQ(full.lines, 55);

    node.oben = 0;
    node.neighborzone = 3;
    node.neighbordev = 17;
    // The compact block leaves out 27 rows near the top, so what follows moves up by that number:
    // the heading in row 36 goes to 9, the equipment row from 52 to 25 and the slots from 53 to
    // 26. With oben 0, the rows for the neighbour zone and device follow here.
    const PrintBlock compact = blocks.stationblock(node, StationMode::Compact);
    EXPECT_EQ(compact.at(9, col::heading), t(546));
    EXPECT_EQ(compact.at(25, col::heading), t(564) +
                                                u"    M0: [X]    M1a: [  ]    M1b: [  ]    M2: [  ]"
                                                u"    RF0: [X]    RF1: [X]"_s);
    EXPECT_EQ(compact.at(26, col::heading), t(565) + u"6"_s);
    EXPECT_EQ(compact.at(28, col::heading), t(566));
    EXPECT_EQ(compact.at(29, col::left), t(567) + u"3"_s);
    EXPECT_EQ(compact.at(29, col::right), t(568) + u"17"_s);
    EXPECT_EQ(compact.lines, 31);
}

TEST_F(Blocks, CompactBlockHasNoSendOrSecurityRows) {
    const PrintBlock b = blocks.stationblock(printplant::device(1, 1, 6, 35), StationMode::Compact);
    // Every cell is searched, because a left-out row could otherwise turn up at another position.
    // The labels must not be empty texts, since every string starts with an empty one.
    for (const PrintCell& cell : b.cells)
        for (int label : {522, 524, 527, 530, 532, 534, 545})
            EXPECT_FALSE(cell.text.startsWith(t(label))) << cell.row;
    EXPECT_EQ(b.at(9, col::heading), t(546));
    EXPECT_EQ(b.at(20, col::left), t(559));
    EXPECT_EQ(b.at(22, col::heading), t(566));
    EXPECT_EQ(b.lines, 25);
}

TEST_F(Blocks, DiverterBlock) {
    zvdevice node = printplant::device(1, 1, 0x83, 12);
    node.devbefore = 5;
    node.homepos = 3;
    node.NT = 2;
    // The single motor row of this diverter is read from the second motor entry, not from the
    // first as for a station of type 21. Value 32 selects text 766 and the 9 at index 0 is printed
    // last.
    node.motpar[1][1] = 32;
    node.motpar[1][0] = 9;
    const PrintBlock b = blocks.diverterblock(node);
    EXPECT_EQ(b.at(1, col::right), t(323) + u"  Z1 W3"_s);
    EXPECT_EQ(b.at(5, col::heading), t(516) + u"  Z1 S5"_s);
    EXPECT_EQ(b.at(7, col::heading), t(570) + u"  ---"_s);
    EXPECT_EQ(b.at(10, col::left), t(558) + u" 2"_s);
    EXPECT_EQ(b.at(16, col::list), t(560) + u" "_s + t(766) + u"     "_s + t(561) + u" 0     "_s +
                                       t(563) + u" 0     "_s + t(562) + u" 9"_s);
    EXPECT_EQ(b.lines, 18);
    // Type 10 has no motor row, so the cell lookup gives an empty string and the block is one line
    // shorter.
    node.typ = 10;
    const PrintBlock plain = blocks.diverterblock(node);
    EXPECT_EQ(plain.at(16, col::list), QString());
    EXPECT_EQ(plain.lines, 17);
}
