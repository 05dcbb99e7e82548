/*
 * Translates stored record values into what the display shows: rows of fixed lists, texts and
 * device lists. The row functions give the position of a code in its list, with a separate row for
 * codes the list doesn't know. devicelist gathers the nodes of one central control and marks the
 * stored one; blowerdevice builds on that list and then corrects the selection for its special
 * values.
 */
#include "apps/setuped/recorddisplay.h"

#include "shared/model/deviceid.h"

#include <algorithm>
#include <array>
#include <utility>

namespace recorddisplay {

namespace {

constexpr int nibbles = 8;
constexpr int hexWidth = 6;
constexpr uint8_t ccValue = 0;
constexpr uint8_t noneValue = 255;

// The order of the array is the order of the rows on display, so moving a value moves its row. The
// callers pass the array's size as fallback, the row after the last known code.
template <size_t N> int entryof(const std::array<uint8_t, N>& values, uint8_t value, int fallback) {
    const auto* found = std::find(values.begin(), values.end(), value);
    return found == values.end() ? fallback : static_cast<int>(found - values.begin());
}

} // namespace

int listentry(int value, int last, int fallback) {
    return value >= 0 && value <= last ? value : fallback;
}

// 1 to 6 digits are rows 0 to 5; 0 and anything above 6 share row 6.
int digitsentry(uint8_t digits) { return digits >= 1 && digits <= 6 ? digits - 1 : 6; }

int dialentry(uint8_t dial) {
    static constexpr std::array<uint8_t, 8> values{1, 2, 3, 21, 37, 4, 20, 6};
    return entryof(values, dial, 8);
}

int sendrfidentry(uint8_t sendrfid) {
    static constexpr std::array<uint8_t, 5> values{0, 1, 2, 17, 18};
    return entryof(values, sendrfid, 5);
}

int umlgrundentry(uint8_t umlgrund) {
    static constexpr std::array<uint8_t, 5> values{0, 64, 1, 2, 4};
    return entryof(values, umlgrund, 5);
}

// Bits 1 and 2 hold the row and bit 0 is ignored, so 6 and 7 both give row 3.
int aksentry(uint8_t aks) { return (aks >> 1) & 3; }

QString motortype(uint8_t code) {
    static constexpr std::array<std::pair<uint8_t, const char*>, 5> names{
        {{0, "F-Norm"}, {1, "F-Delay"}, {2, "F-Step"}, {16, "S-Delay"}, {32, "S-Step"}}};
    for (const auto& [value, name] : names)
        if (value == code)
            return QString::fromLatin1(name);
    return QStringLiteral("???");
}

QString bcdtext(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    uint32_t decimal = 0;
    // Reads from the highest digit down: 0x00001234 gives 1234. One digit above 9 switches the
    // whole value to hexadecimal, so 0x0000012A shows as 00012A.
    for (int n = nibbles - 1; n >= 0; --n) {
        const uint32_t digit = (bits >> (4 * n)) & 0xF;
        if (digit > 9)
            return QStringLiteral("%1").arg(bits, hexWidth, 16, QLatin1Char('0')).toUpper();
        decimal = decimal * 10 + digit;
    }
    return QString::number(decimal);
}

Blower blower(const zvZone& z, int which) {
    // The values are matched to the fields of Blower by position, so both lists must follow its
    // declaration order. Any number other than 0 means the second blower.
    if (which == 0)
        return {z.blowertyp, z.blowerdev,   z.blowerGU, z.blowercap,       z.phasenwd,     z.speed,
                z.blowerMZ,  z.blowermotnr, z.frequenz, z.blowernachlzeit, z.blowerauszeit};
    return {z.blowertyp1, z.blowerdev1,       z.blowerGU1,     z.blowercap1,
            z.phasenwd1,  z.speed1,           z.blowerMZ1,     z.blowermotnr1,
            z.frequenz1,  z.blowernachlzeit1, z.blowerauszeit1};
}

// The 'g' format drops trailing zeros: 25 shows as 2.5 and 20 as 2.
QString tenthstext(int value) { return QString::number(value / 10.0, 'g', 15); }

QString colourname(uint32_t colour) {
    static constexpr std::array<std::pair<uint32_t, const char*>, 16> names{{
        {0x000000, "clBlack"},
        {0x000080, "clMaroon"},
        {0x008000, "clGreen"},
        {0x008080, "clOlive"},
        {0x800000, "clNavy"},
        {0x800080, "clPurple"},
        {0x808000, "clTeal"},
        {0x808080, "clGray"},
        {0xC0C0C0, "clSilver"},
        {0x0000FF, "clRed"},
        {0x00FF00, "clLime"},
        {0x00FFFF, "clYellow"},
        {0xFF0000, "clBlue"},
        {0xFF00FF, "clFuchsia"},
        {0xFFFF00, "clAqua"},
        {0xFFFFFF, "clWhite"},
    }};
    for (const auto& [value, name] : names)
        if (value == colour)
            return QString::fromLatin1(name);
    // Red is the lowest byte here, and a colour without a name shows all eight digits: 0x123456
    // gives $00123456.
    return QStringLiteral("$%1").arg(colour, 8, 16, QLatin1Char('0')).toUpper();
}

DeviceList devicelist(const DeviceTree& tree, uint8_t cc, DeviceListMode mode, uint8_t value) {
    // Without a narrower mode, addresses 1 to 249 are listed; stations end at 127 and diverters
    // begin at 128.
    int low = 1;
    int high = 249;
    if (mode == DeviceListMode::Stations || mode == DeviceListMode::StationsOrCc)
        high = 127;
    else if (mode == DeviceListMode::Diverters)
        low = 128;
    DeviceList list;
    for (int n = 1; n < slotCount; ++n) {
        const SlotIndex slot{static_cast<uint16_t>(n)};
        if (!tree.inuse(slot))
            continue;
        const zvdevice r = tree.getdevice(n).record;
        const uint8_t address = deviceAddress(r.devnr);
        if (r.cc != cc || address < low || address > high)
            continue;
        list.entries.append(tree.nodetext(slot));
        // The row is the entry just added, and `slot` ties it back to the tree. If two nodes carry
        // the address, the later slot wins.
        if (address == value) {
            list.selected = static_cast<int>(list.entries.size()) - 1;
            list.slot = n;
        }
    }
    if (mode == DeviceListMode::StationsOrCc)
        list.entries.append(QStringLiteral("CC"));
    list.entries.append(QStringLiteral("----"));
    // With no match the closing "----" entry is selected, which is the last one in every mode.
    if (list.selected < 0)
        list.selected = static_cast<int>(list.entries.size()) - 1;
    return list;
}

BlowerDevice blowerdevice(const DeviceTree& tree, uint8_t cc, uint8_t value) {
    BlowerDevice blower{devicelist(tree, cc, DeviceListMode::StationsOrCc, value), {}};
    const auto last = static_cast<int>(blower.list.entries.size()) - 1;
    // "CC" and "----" are the last two entries in this mode, so 0 selects the one before the last
    // and 255 the last.
    if (value == ccValue) {
        blower.list.selected = last - 1;
    } else if (value == noneValue) {
        blower.list.selected = last;
    } else if (blower.list.slot < 0) {
        // An address without a station selects no row and is shown as text instead, such as A77
        // for 77, so the stored value stays visible.
        blower.list.selected = -1;
        blower.text = QStringLiteral("A") + QString::number(value);
    }
    return blower;
}

} // namespace recorddisplay
