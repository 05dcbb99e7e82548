/*
 * Turns setup records into printable blocks: a central control, a zone, a station or a diverter
 * becomes a list of texts, each with its row and column, and a line count. Each block method fills
 * a Builder and ends with finish, which hands the cells over. Station and diverter blocks share
 * the header, the motor row and the letter boxes; the row-writing helpers take their start row
 * from the caller or use fixed rows that the caller must leave free. Codes become numbered
 * language texts, so a code's range and its first text number belong together.
 */
#include "apps/setuped/printblocks.h"

#include "apps/setuped/devicerefnames.h"
#include "apps/setuped/printvalues.h"
#include "shared/link/devicetypes.h"
#include "shared/services/language.h"
#include "shared/services/zv20fkts.h"

#include <array>

namespace col = printcolumns;
namespace dt = devicetypes;
using printvalues::checkbox;
using printvalues::destination;
using printvalues::labelled;
using printvalues::letter;

namespace {

const QString dashes = QStringLiteral("---");
const QString unknown = QStringLiteral("???");
const QString motorGap = QStringLiteral("     ");

constexpr uint8_t noBlower = 255;
constexpr int slotLabel = 523;
// Base of a run of texts indexed from 0 to 7, so a brakeswitch of 3 prints text 344.
constexpr int tsLabel = 341;

QString num(int value) { return QString::number(value); }

// Where the common rows of a station block start.
constexpr int fullCommonRow = 36;
// The compact block follows the header, which ends with row 7. In the full block fullstationrows
// fills rows 9 to 34 first, so a row added at its end has to move fullCommonRow too.
constexpr int compactCommonRow = 9;

// How many numbered motor rows a station type prints: the types with two motors, the buffer
// station with three, and the types without a motor.
int motorcount(uint8_t typ) {
    // The cases must cover the station types that differ from one motor; the default gives 1 to
    // the rest of station21 to station45 and 0 to types outside that range.
    switch (typ) {
    case dt::station22:
    case dt::station25:
    case dt::station33:
    case dt::station42:
    case dt::station43:
        return 2;
    case dt::station39:
        return 3;
    case dt::station35:
    case dt::station36:
    case dt::station44:
        return 0;
    default:
        return typ >= dt::station21 && typ <= dt::station45 ? 1 : 0;
    }
}

QString motorkind(const TLanguage& language, uint8_t kind) {
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
        return language.gettext(760 + kind);
    case 16:
        return language.gettext(765);
    case 32:
        return language.gettext(766);
    default:
        return unknown;
    }
}

QString dialmode(const TLanguage& language, uint8_t mode) {
    static constexpr std::array<std::pair<uint8_t, int>, 8> texts{
        {{1, 710}, {2, 711}, {3, 712}, {21, 713}, {37, 714}, {4, 715}, {20, 716}, {6, 717}}};
    for (const auto& [value, text] : texts)
        if (value == mode)
            return language.gettext(text);
    return unknown;
}

QString redirection(const TLanguage& language, uint8_t reason) {
    switch (reason) {
    case 0:
        return dashes;
    case 1:
        return language.gettext(726);
    case 2:
        return language.gettext(727);
    case 4:
        return language.gettext(728);
    case 64:
        return language.gettext(725);
    default:
        return unknown;
    }
}

QString sendrfid(const TLanguage& language, uint8_t mode) {
    if (mode == 0)
        return dashes;
    // Past this check mode is 1 to 4: 2 gives text 721 followed by 0, 3 gives text 720 followed by
    // 1.
    if (mode > 4)
        return unknown;
    // 1 and 3 are readers, 2 and 4 readers/writers; 3 and 4 on the second antenna.
    return language.gettext(mode % 2 == 1 ? 720 : 721) + (mode <= 2 ? u'0' : u'1');
}

// A security setting: 0 none, then the list's texts, "???" past them; both with two blanks in
// front, as the list texts have none.
QString securitytext(const TLanguage& language, uint8_t value, int high, int first) {
    if (value == 0)
        return QStringLiteral("  ---");
    if (value > high)
        return QStringLiteral("  ???");
    // The argument first is one below the list's first text because 0 was handled above: with
    // first 739, value 1 prints text 740.
    return language.gettext(first + value);
}

} // namespace

// The first cell at the place wins; no cell there gives a null string, which isEmpty cannot tell
// from an empty text.
QString PrintBlock::at(int row, int x) const {
    for (const PrintCell& cell : cells)
        if (cell.row == row && cell.x == x)
            return cell.text;
    return {};
}

class PrintBlocks::Builder {
  public:
    void put(int row, int x, const QString& text) { block.cells.push_back({row, x, text}); }
    void title(int row, int x, const QString& text) { block.cells.push_back({row, x, text, true}); }
    void left(int row, const QString& text) { put(row, col::left, text); }
    void right(int row, const QString& text) { put(row, col::right, text); }
    void heading(int row, const QString& text) { put(row, col::heading, text); }
    // Moves the block out, so a Builder is finished once and not used after that. In the blocks
    // below, lines is two more than the last filled row.
    PrintBlock finish(int lines) {
        block.lines = lines;
        return std::move(block);
    }

    PrintBlock block;
};

PrintBlocks::PrintBlocks(const TLanguage& language, const DeviceRefNames& names)
    : m_language(language), m_names(names) {}

QString PrintBlocks::t(int number) const { return m_language.gettext(number); }

PrintBlock PrintBlocks::ccblock(const zvCC& r) const {
    Builder b;
    const auto list = [this](int value, int low, int high, int first, const QString& fallback) {
        return printvalues::listtext(m_language, value, low, high, first, fallback);
    };
    const auto letterOrDashes = [](int value) { return value <= 7 ? letter(value) : dashes; };
    b.title(1, col::blockTitle, t(321) + QStringLiteral("  ") + num(r.cc));
    b.heading(3, t(360));
    b.left(4, labelled(t(365)) + list(r.menulang, 0, 2, 620, unknown));
    b.right(4, labelled(t(366)) + list(r.statlang, 0, 8, 620, unknown));
    b.heading(6, labelled(t(362)) + num(r.digits));
    b.heading(8, t(361));
    b.left(9, labelled(t(367)) + letterOrDashes(r.feuerrs));
    b.right(9, labelled(t(368)) + list(r.feuerrx, 0, 1, 650, dashes));
    b.left(10, labelled(t(369)) + letterOrDashes(r.alarmrs));
    b.right(10, labelled(t(370)) + list(r.alarmrx, 0, 1, 650, dashes));
    b.left(11, labelled(t(371)) + m_names.name(r.cc, r.relaisdev));
    b.right(11, labelled(t(372)) + (r.relaisaks <= 6 ? num(r.relaisaks) : dashes));
    b.heading(13, t(363));
    // One field drives two boxes, so exactly one of the pair is marked; the same goes for
    // prtendlos.
    b.left(14, checkbox(t(373), r.prtprot == 0));
    b.right(14, checkbox(t(374), r.prtprot != 0));
    b.left(15, checkbox(t(375), r.prtendlos != 0));
    b.right(15, checkbox(t(376), r.prtendlos == 0));
    b.left(16, labelled(t(377)) + num(r.prtzeilen));
    b.heading(18, t(364));
    b.left(19, labelled(t(378)) + list(r.emptymode, 0, 1, 652, dashes));
    b.right(19, labelled(t(379)) + list(r.masterccrs, 1, 4, 653, dashes));
    b.left(20, labelled(t(380)) + num(r.powermax));
    b.left(21, checkbox(t(381), r.historyon != 0));
    b.right(21, checkbox(t(382), r.canlong != 0));
    b.left(22, labelled(t(396)) + m_names.name(r.cc, r.statbycc));
    return b.finish(24);
}

PrintBlock PrintBlocks::zoneblock(const zvZone& r) const {
    Builder b;
    const auto list = [this](int value, int low, int high, int first, const QString& fallback) {
        return printvalues::listtext(m_language, value, low, high, first, fallback);
    };
    const QString blank = QStringLiteral(" ");
    b.title(1, col::blockTitle, t(321) + QStringLiteral("  ") + num(r.cc));
    b.title(1, col::right, t(322) + QStringLiteral("  ") + num(r.zone));
    b.heading(3, t(384) + blank + num(r.segnr));
    b.right(3, t(383) + blank + m_names.name(r.cc, r.rootdev));
    b.heading(4, t(389) + blank + num(r.suchzeit));
    b.right(4, t(390) + blank + num(r.rauszeit));
    b.heading(6, t(391) + blank + list(r.fahrroutine, 0, 3, 660, dashes));
    b.heading(8, checkbox(t(392), r.Aerror != 0));
    // Marked when Berror is 0, the reverse of the boxes for Aerror and Perror.
    b.right(8, checkbox(t(393), r.Berror == 0));
    b.heading(9, checkbox(t(394), r.Perror != 0));
    // The byte behind Perror is a spare that the reader leaves at 255, so this box always shows
    // its mark; plant staff know the sheet that way.
    b.right(9, checkbox(t(397), r.spare75 != 0));
    b.heading(11, t(385) + blank + destination(r.lumpdest));
    b.right(11, t(386) + blank + destination(r.glumpdest));
    b.heading(12, t(387) + blank + destination(r.fixdest1));
    b.right(12, t(388) + blank + destination(r.fixdest2));
    b.heading(14, t(395));
    // Types 0 to 5 print texts 665 to 670. Without the check a type of 10 would reach text 675,
    // the number passed for blowermotnr.
    b.left(15,
           (r.blowertyp <= 5 ? t(500) + blank + t(665 + r.blowertyp) : labelled(t(500)) + dashes));
    // A blowerdev of noBlower overrides whatever name was looked up. Otherwise a leading D becomes
    // A and at most three characters after it are kept, so D0123 would print as A012.
    QString blower = m_names.name(r.cc, r.blowerdev);
    if (r.blowerdev == noBlower)
        blower = dashes;
    else if (blower.startsWith(u'D'))
        blower = u'A' + blower.mid(1, 3);
    b.right(15, t(501) + blank + blower);
    b.left(16, t(504) + blank + list(r.blowermotnr, 0, 2, 675, dashes));
    b.right(16, (r.blowerMZ <= 9 ? labelled(t(503)) + num(r.blowerMZ)
                                 : t(503) + QStringLiteral(" ---")));
    b.put(16, col::third, labelled(t(502)) + (r.blowerGU <= 7 ? letter(r.blowerGU) : dashes));
    b.left(17, t(505) + blank + num(r.blowerauszeit));
    b.right(17, t(506) + blank + num(r.blowernachlzeit));
    // Stored in tenths: 65 prints as 6.5 and 60 as 6, since QString::number drops trailing zeros.
    b.left(18, t(507) + blank + QString::number(r.speed * 0.1));
    b.right(18, t(508) + blank + num(r.frequenz));
    static constexpr std::array<const char16_t*, 5> capabilities{u"S", u"B", u"GB", u"LU",
                                                                 u"AirDiv"};
    QString flags;
    // The order of the array is the order of the bits, so a new entry belongs at the end. A
    // blowercap of 5 has bits 0 and 2 and marks S and GB.
    for (size_t bit = 0; bit < capabilities.size(); ++bit)
        flags += QString::fromUtf16(capabilities[bit]) +
                 (r.blowercap >> bit & 1 ? QStringLiteral("[X] ") : QStringLiteral("[  ] "));
    b.left(19, t(509) + blank + flags);
    b.left(20, t(510) + blank + (r.phasenwd <= 7 ? letter(r.phasenwd) : dashes));
    b.heading(22, t(511));
    b.left(23, t(512) + blank + num(r.MCanz));
    b.right(23, t(513) + blank + num(r.MCzeit));
    b.left(24, t(514) + blank + num(r.MCmax));
    // The overbook box shows the blower's first capability bit, as the sheets always did.
    b.right(24,
            t(515) + blank + (r.blowercap & 1 ? QStringLiteral("[X] ") : QStringLiteral("[ ] ")));
    return b.finish(26);
}

// Fills rows 1 to 6, so station and diverter blocks start their own at row 7.
void PrintBlocks::headerrows(Builder& b, const zvdevice& node) const {
    const QString gap = QStringLiteral("  ");
    b.title(1, col::blockTitle, t(321) + gap + num(node.cc));
    b.title(1, col::right, t(323) + gap + TZV20Fkts::devstring(node));
    b.heading(3, t(324) + gap +
                     t(devicetypes::typeListFirstText + devicetypes::typetoindex(node.typ)));
    b.heading(5, t(516) + gap + m_names.name(node.cc, node.devbefore));
    b.right(5, t(517) + gap + num(node.dir));
    // Integer division drops the last digit: 1234 prints 123.
    b.heading(6, t(518) + gap + num(node.dist / 10));
    b.right(6, t(519) + gap + printvalues::listtext(m_language, node.oben, 0, 1, 680, dashes));
}

// The motor index picks the entry of motpar and, when numbered, is also the number shown. The
// bytes print in the order 1, 3, 2, 0, so the sheet's order is not the record's.
QString PrintBlocks::motorrow(const zvdevice& node, int motor, bool numbered) const {
    const auto& bytes = node.motpar[motor];
    const QString blank = QStringLiteral(" ");
    return t(560) + (numbered ? QStringLiteral(" M%1: ").arg(motor) : blank) +
           motorkind(m_language, bytes[1]) + motorGap + t(561) + blank + num(bytes[3]) + motorGap +
           t(563) + blank + num(bytes[2]) + motorGap + t(562) + blank + num(bytes[0]);
}

QString PrintBlocks::suckblow(const QString& prefix, uint8_t bits) const {
    QString text = prefix;
    // Bit i belongs to letter(i): a value of 5 marks the boxes of letter(0) and letter(2).
    for (int i = 0; i < 8; ++i)
        text +=
            letter(i) + (bits >> i & 1 ? QStringLiteral(" [X]   ") : QStringLiteral(" [  ]   "));
    return text;
}

// Returns the first row after what it wrote, so the caller can go on there; a type without motors
// gets row back unchanged.
int PrintBlocks::motorrows(Builder& b, const zvdevice& node, int row) const {
    const int motors = motorcount(node.typ);
    if (motors == 1) {
        b.put(row++, col::list, motorrow(node, 0, false));
        return row;
    }
    for (int m = 0; m < motors; ++m)
        b.put(row++, col::list, motorrow(node, m, true));
    if (node.typ != dt::station39) // the buffer station
        return row;
    // Leaves one row empty. Starting from row 48, the motors take 48 to 50, the equipment 52 and
    // the slots 53, and 54 is returned.
    ++row;
    // Bits 4 and 7 of the equipment are not shown.
    static constexpr std::array<std::pair<int, const char16_t*>, 6> equipment{{{0, u"    M0:"},
                                                                               {1, u"    M1a:"},
                                                                               {2, u"    M1b:"},
                                                                               {3, u"    M2:"},
                                                                               {5, u"    RF0:"},
                                                                               {6, u"    RF1:"}}};
    // The bit numbers skip 4, so they are listed with the labels instead of taken from the
    // position: equiped 33 has bits 0 and 5 and marks M0 and RF0.
    QString equipped = t(564);
    for (const auto& [bit, label] : equipment)
        equipped += QString::fromUtf16(label) +
                    (node.equiped >> bit & 1 ? QStringLiteral(" [X]") : QStringLiteral(" [  ]"));
    b.heading(row++, equipped);
    b.heading(row++, t(565) + num(node.slots));
    return row;
}

void PrintBlocks::fullstationrows(Builder& b, const zvdevice& node) const {
    const QString blank = QStringLiteral(" ");
    const QString slot = t(slotLabel);
    b.heading(9, t(522));
    for (int i = 0; i < 3; ++i) {
        const uint8_t command = node.sendcmd[i];
        b.left(10 + i, slot + num(i) + QStringLiteral(": ") + t(524) + blank +
                           (command <= 16 ? t(691 + command) : dashes));
        b.right(10 + i, t(525) + blank + dialmode(m_language, node.dial[i]));
    }
    b.left(13, t(526) + blank + sendrfid(m_language, node.sendrfid));
    b.left(14, t(527));
    // Ten entries in two columns, even ones left and odd ones right: j = 3 puts entries 6 and 7 on
    // row 18.
    for (int j = 0; j < 5; ++j) {
        b.left(15 + j, t(528) + blank + num(2 * j) + QStringLiteral(": ") +
                           destination(node.kurzwahl[2 * j]));
        b.right(15 + j, t(528) + blank + num(2 * j + 1) + QStringLiteral(": ") +
                            destination(node.kurzwahl[2 * j + 1]));
    }
    // The value must be an index into kurzwahl, 0 to 9; another value, a negative one too, prints
    // dashes.
    b.left(20,
           t(529) + blank +
               (node.defkurzwahl >= 0 && node.defkurzwahl <= 9 ? num(node.defkurzwahl) : dashes));
    b.heading(22, t(530));
    QString delays = t(531) + blank;
    // The stored step is 10 ms, so 25 prints as 250ms; the gap goes between entries, not before
    // the first.
    for (int i = 0; i < 3; ++i)
        delays += (i > 0 ? QStringLiteral("      ") : QString()) + slot + num(i) +
                  QStringLiteral(": ") + num(node.RSBdelay[i] * 10) + QStringLiteral("ms");
    b.left(23, delays);
    b.left(24, t(532) + blank + m_names.name(node.cc, node.brakedev));
    QString brakes = t(533);
    for (int i = 0; i < 3; ++i)
        brakes += QStringLiteral("    ") + slot + blank + num(i) + QStringLiteral(": ") +
                  (node.brakeswitch[i] <= 7 ? t(tsLabel + node.brakeswitch[i]) : dashes);
    b.left(25, brakes);
    b.left(26, t(538) + blank +
                   (node.recrfid == 0
                        ? dashes
                        : printvalues::listtext(m_language, node.recrfid, 1, 2, 719, unknown)));
    b.left(27, t(534) + blank + redirection(m_language, node.umlgrund));
    b.right(27, t(535) + blank + destination(node.umldest));
    // Only bits 1 and 2 of aks count: 5 gives 5 / 2 % 4 = 2 and prints text 731, while 9 gives 0
    // and prints dashes.
    const int signal = node.aks / 2 % 4;
    b.left(28, t(536) + blank + (signal == 0 ? dashes : t(729 + signal)));
    b.right(28, t(537) + blank + printvalues::listtext(m_language, node.kv, 0, 2, 735, unknown));
    b.heading(30, t(545));
    QString modes = t(539) + blank;
    QString actions = t(540) + blank;
    for (int i = 0; i < 3; ++i) {
        const QString prefix =
            QStringLiteral("      ") + slot + blank + num(i) + QStringLiteral(": ");
        modes += prefix + securitytext(m_language, node.sendsecmode[i], 4, 739);
        actions += prefix + securitytext(m_language, node.sendsecakt[i], 2, 754);
    }
    b.left(31, modes);
    b.left(32, actions);
    b.left(33, t(541) + blank + securitytext(m_language, node.recsecmode, 6, 744));
    b.right(33, t(542) + blank + securitytext(m_language, node.recsecakt, 2, 754));
    b.left(34, t(543) + num(node.gruppe));
    b.right(34, t(544) + num(node.returntime * 10));
}

// Both modes share the header, row 7 and the rows from c on; Full puts fullstationrows in between,
// Compact adds the neighbour rows at the end.
PrintBlock PrintBlocks::stationblock(const zvdevice& node, StationMode mode) const {
    Builder b;
    const QString blank = QStringLiteral(" ");
    headerrows(b, node);
    QString traffic = dashes;
    if (node.traffic > 3)
        traffic = unknown;
    else if (node.traffic > 0)
        traffic = t(681 + node.traffic);
    b.heading(7, t(520) + QStringLiteral("  ") + traffic);
    b.right(7, t(521) + QStringLiteral("  ") +
                   printvalues::listtext(m_language, node.userstate, 0, 5, 685, dashes));
    // Later rows are counted from c, so the common part moves as one: its motor rows start at 21
    // in the compact block and at 48 in the full one.
    int c = compactCommonRow;
    if (mode == StationMode::Full) {
        fullstationrows(b, node);
        c = fullCommonRow;
    }
    const auto fast = [](uint8_t flag) {
        return flag != 0 ? QStringLiteral("[ + ]") : QStringLiteral("[ - ]");
    };
    b.heading(c, t(546));
    b.left(c + 1, t(547) + fast(node.sendfast));
    b.right(c + 1, t(548) + fast(node.recfast));
    b.left(c + 2, t(549) + blank + num(node.sprio));
    b.right(c + 2, t(550) + blank + num(node.rprio));
    b.left(c + 3, t(551) + blank);
    b.left(c + 4, t(552) + blank + num(node.tbhsoll));
    b.right(c + 4, t(553) + blank + m_names.name(node.cc, node.emptydev));
    b.left(c + 5, t(554) + blank + num(node.ventilation));
    b.right(c + 5, t(555) + blank + (node.wendedev <= 7 ? t(tsLabel + node.wendedev) : dashes));
    QString strategy = unknown;
    if (node.errorstrat == 0)
        strategy = QStringLiteral("ABC");
    else if (node.errorstrat == 1)
        strategy = QStringLiteral("A-C");
    b.left(c + 6, t(557) + blank + strategy);
    b.right(c + 6, t(558) + blank + num(node.NT));
    b.left(c + 7, t(556) + blank);
    b.put(c + 8, col::list, suckblow(QStringLiteral("S: "), node.saugrs));
    b.put(c + 9, col::list, suckblow(QStringLiteral("B: "), node.blasrs));
    b.left(c + 11, t(559));
    // The number of motor rows depends on the type, so everything after them has to use next and
    // not c.
    int next = motorrows(b, node, c + 12);
    if (mode == StationMode::Compact) {
        // Leaves one row empty. With one motor on row 21, the heading is on 23, the values on 24,
        // and next ends at 25.
        ++next;
        b.heading(next++, t(566));
        b.left(next, t(567) + num(node.neighborzone));
        b.right(next, t(568) + num(node.neighbordev));
        ++next;
    }
    // One empty row closes the block inside its frame.
    return b.finish(next + 1);
}

PrintBlock PrintBlocks::diverterblock(const zvdevice& node) const {
    Builder b;
    const QString blank = QStringLiteral(" ");
    headerrows(b, node);
    b.heading(7, t(570) + QStringLiteral("  ") + (node.homepos <= 2 ? num(node.homepos) : dashes));
    b.heading(9, t(546));
    b.left(10, t(558) + blank + num(node.NT));
    b.left(11, t(556) + blank);
    b.put(12, col::list, suckblow(QStringLiteral("S: "), node.saugrs));
    b.put(13, col::list, suckblow(QStringLiteral("B: "), node.blasrs));
    b.left(15, t(559));
    int next = 16;
    // Diverters take motpar[1], not motpar[0] as a station with one motor does, and print it
    // without a number. For another type next stays 16 and the block ends one row earlier.
    if (node.typ == devicetypes::twoWayDiverter || node.typ == devicetypes::threeWayDiverter)
        b.put(next++, col::list, motorrow(node, 1, false));
    return b.finish(next + 1);
}
