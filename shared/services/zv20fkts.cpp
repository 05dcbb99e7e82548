/*
 * Turns device data into what a user reads: addresses, status bytes, flags, error numbers and
 * transport kinds become texts, some with cell colours. The functions are mostly lookups in the
 * constant tables at the top, which hold language text numbers that langtext resolves at the time
 * of the call. The two status functions and flagtext share appendBits, which walks a bit table and
 * fills a CellText. The others convert numbers and strings.
 */
#include "shared/services/zv20fkts.h"

#include "shared/model/deviceid.h"
#include "shared/model/devicename.h"
#include "shared/model/hexdigit.h"
#include "shared/model/transportkind.h"
#include "shared/model/zvbasic.h"
#include "shared/services/language.h"
#include "shared/services/zvutf8.h"

#include <algorithm>
#include <span>

namespace {

struct AddressName {
    uint8_t address;
    const char* name;
};

// Addresses with a fixed name; devaddrstring looks here first and hands other addresses to
// addressName.
constexpr AddressName addressNames[] = {
    {ccAddress, "CC"},           {ethernetAddress, "Ether"}, {slaveCcAddress, "SlvCC"},
    {programmerAddress, "Prog"}, {pcAddress, "PC"},          {guAddress, "GU"},
    {zoneHeadAddress, "GB"},     {broadcastAddress, "all"},
};

constexpr uint8_t faultLevel = 2; // poll counts and flag bytes from here on are faults

// A bit of a status byte, the language text it adds and, where it has them, the colours it
// gives the cell. Later bits of a table override the colours of earlier ones.
struct StatusBit {
    uint8_t bit;
    int text;
    // While this is false, start and end are ignored and the cell keeps the colours it has.
    bool coloured = false;
    TColor start = TColor::white;
    TColor end = TColor::white;
};

constexpr int textPollFault = 210;
constexpr uint8_t carrierInStationBit = 0x40;
constexpr int textCarrierInStation = 211;
constexpr int textCarrierInStationValue = 208; // instead of 211 when byte 5 is not 0
constexpr uint8_t deviceErrorBit = 0x80;

// The order sets both the sequence of the texts and the final colours: a status of 0x81 lists text
// 205 before 209 and ends dark red to red, because the device error comes last.
constexpr StatusBit statusBits[] = {
    {0x01, 205, true, TColor::orange, TColor::yellow},
    {0x02, 206},
    {0x20, 207},
    {carrierInStationBit, textCarrierInStation},
    {deviceErrorBit, 209, true, TColor::darkRed, TColor::red},
};

// Here too the last coloured match wins: 0x18 ends dark red to red, as 0x10 follows 0x08.
constexpr StatusBit status2Bits[] = {
    {0x01, 427},
    {0x02, 426},
    {0x04, 421, true, TColor::darkRed, TColor::red},
    {0x08, 422, true, TColor::orange, TColor::yellow},
    {0x10, 423, true, TColor::darkRed, TColor::red},
    {0x20, 424},
    {0x40, 425},
};

constexpr int textNoFlag = 435;

// Bit 5 has no text of its own.
constexpr StatusBit flagBits[] = {
    {0x01, 436}, {0x02, 437}, {0x04, 438}, {0x08, 439}, {0x10, 440}, {0x40, 441}, {0x80, 442},
};

// Marks a number that is known but shown as an empty string, unlike an unlisted number, which
// errortext shows as "Error# " and the number.
constexpr int noText = -1;

struct NumberText {
    int number;
    int text;
};

// Several numbers may share a text, such as 0 and 66 with 141. The search is linear, so the
// entries need no sorting, but a number entered twice would give its first text.
constexpr NumberText errorTexts[] = {
    {-2, 279}, {-1, 150}, {0, 141},     {66, 141}, {1, 143},     {68, 143},    {2, 144},  {69, 144},
    {4, 142},  {67, 142}, {65, 140},    {70, 145}, {71, 153},    {72, 167},    {73, 166}, {74, 161},
    {75, 163}, {76, 164}, {77, 165},    {78, 275}, {79, noText}, {80, 154},    {81, 146}, {82, 147},
    {83, 148}, {84, 149}, {85, noText}, {86, 168}, {87, 169},    {88, noText}, {89, 162}, {90, 155},
};

namespace tk = transportkind;
constexpr NumberText kindTexts[] = {
    {tk::normal, 870},     {tk::normalAlso, 870},    {tk::emptyCarrier, 871},
    {tk::priority, 872},   {tk::parkedCarrier, 873}, {tk::returnToSender, 881},
    {tk::redirected, 882}, {tk::multiCarry, 874},    {tk::bufferIn, 875},
    {tk::bufferOut, 876},  {tk::transfer, 877},      {tk::testRun, 878},
};
constexpr int textOtherKind = 879;

// The result points into the table passed in, or is null when the number is not listed, so callers
// test it before use.
const NumberText* findNumber(std::span<const NumberText> table, int number) {
    const auto found = std::ranges::find(table, number, &NumberText::number);
    return found == table.end() ? nullptr : &*found;
}

bool hasNoStatusRow(const zvstatus& status) {
    // The low byte of the id is the address.
    const uint8_t address = status.id & 0xFF;
    return address == ccAddress || address == zoneHeadAddress;
}

// Appends the text of every bit of the table that is in set, in table order, and returns how
// many were appended.
template <typename TextOf>
int appendBits(std::span<const StatusBit> bits, uint8_t set, QLatin1StringView separator,
               CellText& cell, TextOf textOf) {
    int appended = 0;
    for (const StatusBit& entry : bits) {
        if ((set & entry.bit) == 0)
            continue;
        // The separator follows each text, the last one included, so a filled cell ends with it.
        cell.text += langtext(textOf(entry)) + separator;
        if (entry.coloured) {
            cell.startcolour = entry.start;
            cell.endcolour = entry.end;
        }
        ++appended;
    }
    return appended;
}

int ownText(const StatusBit& entry) { return entry.text; }

} // namespace

// Reads eight decimal digits, one per nibble, lowest first: 0x1234 gives 4 + 30 + 200 + 1000 =
// 1234. A nibble above 9 sets error but is still added, so 0x1A gives 10 + 10 = 20. error is not
// reset here; the caller must set it to false beforehand. Even eight nibbles of 15 stay within
// int32_t.
int32_t TZV20Fkts::bcdtoint(uint32_t value, bool& error) {
    int32_t result = 0;
    int32_t weight = 1;
    for (int digit = 0; digit < 8; ++digit) {
        const auto nibble = static_cast<int32_t>(value >> (4 * digit) & 0xF);
        if (nibble > 9)
            error = true;
        result += nibble * weight;
        weight *= 10;
    }
    return result;
}

// Empty text, a character that is no hex digit and a value above 32 bits all give 0, which a
// caller cannot tell from a real 0. Leading zeros do no harm, whatever their number.
int32_t TZV20Fkts::hextoint(const QString& text) {
    if (text.isEmpty())
        return 0;
    uint64_t value = 0;
    for (const QChar c : text) {
        const int digit = hexDigitValue(c.unicode());
        if (digit < 0)
            return 0;
        value = value * 16 + static_cast<uint64_t>(digit);
        // Tested after each digit, so that a long text cannot overflow the 64-bit value either.
        if (value > 0xFFFFFFFFu)
            return 0;
    }
    // The 32 bits are taken as a signed number: FFFFFFFF becomes -1.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// Pads with zeros on the left, 7 at width 3 giving 007; a number that is already as wide or wider
// is returned uncut.
QString TZV20Fkts::inttostrfill(int32_t value, int width) {
    const QString digits = QString::number(value);
    if (digits.size() >= width)
        return digits;
    return QString(width - digits.size(), u'0') + digits;
}

QByteArray TZV20Fkts::unicodetoutf8(const QString& text) { return zvutf8::unicodetoutf8(text); }

QString TZV20Fkts::utf8tounicode(const QByteArray& bytes) { return zvutf8::utf8tounicode(bytes); }

QString TZV20Fkts::devaddrstring(uint8_t address, uint8_t devicetype, uint8_t oben) {
    const auto special = std::ranges::find(addressNames, address, &AddressName::address);
    if (special != std::ranges::end(addressNames))
        return QString::fromLatin1(special->name);
    return addressName(address, devicetype, oben);
}

QString TZV20Fkts::devstring(const zvdevice& device) { return TZVBasic::meddevstring(device); }

bool TZV20Fkts::statustext(const zvstatus& status, uint8_t mask, CellText& cell) {
    // The cell is reset before the first return, so a caller that reuses one does not see old text
    // or colours, even when the result is false.
    cell = CellText{QStringLiteral(" ")};
    if (hasNoStatusRow(status))
        return false;
    // From two missed polls on, the fault text replaces the status bits altogether, whatever the
    // mask.
    if (status.pollcount >= faultLevel) {
        cell.text += langtext(textPollFault);
        cell.startcolour = TColor::darkRed;
        cell.endcolour = TColor::red;
        return true;
    }
    const int appended =
        appendBits(statusBits, status.status & mask, QLatin1StringView("   "), cell,
                   [&status](const StatusBit& entry) {
                       return entry.bit == carrierInStationBit && status.detail != 0
                                  ? textCarrierInStationValue
                                  : entry.text;
                   });
    // OK needs a mask that includes the device error bit and no text added. With mask 0xFF a
    // status of 0 gives OK, while 0x01 gives text 205 instead; with mask 0x01 a status of 0 leaves
    // the blank, since the error bit was not asked for.
    if ((mask & deviceErrorBit) && !(status.status & deviceErrorBit) && appended == 0) {
        cell.text = QStringLiteral(" OK");
        cell.startcolour = TColor::green;
        cell.endcolour = TColor::white;
    }
    return true;
}

bool TZV20Fkts::statustext2(const zvstatus& status, uint8_t mask, CellText& cell) {
    cell = CellText{QStringLiteral(" ")};
    if (hasNoStatusRow(status))
        return false;
    // The count is not used: without a matching bit the cell stays blank, with no OK as in
    // statustext.
    appendBits(status2Bits, status.status2 & mask, QLatin1StringView("; "), cell, ownText);
    return true;
}

CellText TZV20Fkts::flagtext(uint8_t flag) {
    CellText cell{QStringLiteral(" ")};
    // The colour follows the value of the whole byte, not single bits: 0 and 1 are green, 2 and
    // above dark red to red. The bit table for flags has no colours that could override this.
    if (flag < faultLevel) {
        cell.startcolour = TColor::green;
        cell.endcolour = TColor::white;
    } else {
        cell.startcolour = TColor::darkRed;
        cell.endcolour = TColor::red;
    }
    if (flag == 0)
        cell.text += langtext(textNoFlag) + QLatin1StringView("; ");
    appendBits(flagBits, flag, QLatin1StringView("; "), cell, ownText);
    return cell;
}

QString TZV20Fkts::errortext(int16_t error) {
    const NumberText* known = findNumber(errorTexts, error);
    // The fallback keeps the number visible, so an unlisted error can still be reported.
    if (known == nullptr)
        return QStringLiteral("Error# %1").arg(error);
    return known->text == noText ? QString() : langtext(known->text);
}

QString TZV20Fkts::fahrttext(uint8_t kind) {
    const NumberText* known = findNumber(kindTexts, kind);
    // A kind that is not in the table gets the common text 879, so the result does not show which
    // number it was.
    return langtext(known == nullptr ? textOtherKind : known->text);
}
