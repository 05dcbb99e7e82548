/*
 * Works out what a device's status, entries, inputs, flags and owner look like on screen, as plain
 * values without any widget. The device record decides which entries apply and how the owner is
 * looked up, while the status record supplies the bits and words. Some of those words are read by
 * byte offset instead of by field, so the layout of zvstatus matters here. Nothing is kept between
 * calls.
 */
#include "shared/ui/devicestate.h"

#include "shared/link/devicetypes.h"
#include "shared/link/zvsetup.h"
#include "shared/model/deviceid.h"
#include "shared/services/language.h"

#include <cstring>

namespace dt = devicetypes;

namespace devicestate {

namespace {

// Offsets in the status record that the window reads as words of their own, across the fields
// the scanner names for its purposes.
constexpr size_t inputWordOffset = 72;
constexpr size_t flagWordOffset = 74;

// Copies the bytes because the offset may cut across fields of other types; a cast pointer would
// break the aliasing rules. The offset must leave two bytes inside the record, which is not
// checked.
uint16_t wordAt(const zvstatus& status, size_t offset) {
    uint16_t word = 0;
    std::memcpy(&word, reinterpret_cast<const char*>(&status) + offset, sizeof word);
    return word;
}

bool isZoneOrDiverter(uint8_t typ) {
    return typ == devicetypes::zone || typ == devicetypes::twoWayDiverter ||
           typ == devicetypes::threeWayDiverter;
}

QString hex(uint32_t value) { return QString::number(value, 16).toUpper(); }

} // namespace

bool hasstatusrows(const zvdevice& device) { return device.typ > lastHeadType; }

StatusGrid statusgrid(const zvstatus& status) {
    StatusGrid grid;
    for (int row = 0; row < 8; ++row) {
        // Row 0 tests 0x80 and row 7 tests 0x01.
        const auto mask = static_cast<uint8_t>(0x80 >> row);
        CellText cell;
        if (TZV20Fkts::statustext(status, mask, cell))
            grid.left[row] = cell;
        CellText cell2;
        if (TZV20Fkts::statustext2(status, mask, cell2))
            grid.right[row] = cell2;
    }
    return grid;
}

// The types with fixed wiring get constant masks; others depend on the device record. A type not
// listed gets an empty mask, and entryrows then returns no rows.
EntryMask entrymask(const zvdevice& device) {
    switch (device.typ) {
    case dt::twoWayDiverter:
    case dt::threeWayDiverter:
        return {0x0002, 1};
    case dt::station21:
    case dt::station23:
    case dt::station24:
    case dt::station26:
    case dt::station27:
    case dt::station28:
    case dt::station29:
    case dt::station30:
    case dt::station31:
    case dt::station32:
        // 0xA001 selects entries 0, 13 and 15.
        return device.sendsecakt[0] == 2 ? EntryMask{0xA001, 3} : EntryMask{0x0001, 1};
    case dt::station34:
    case dt::station37:
    case dt::carousel38:
    case dt::station44:
    case dt::station45:
    case dt::carousel48:
        return {0x0001, 1};
    case dt::station22:
    case dt::station25:
    case dt::station42:
        return {0x0003, 2};
    case dt::station33:
        return {0x8003, 3};
    case dt::station40:
    case dt::station41:
        return {0x8001, 2};
    case dt::station39:
    // Here the equipment bits choose the entries: bit 0 gives entry 0, bit 1 or 2 gives entry 1
    // and bit 3 gives entry 2, so 0x09 yields mask 0x0005.
    case dt::station49: {
        EntryMask result;
        if (device.equiped & 0x01)
            result.mask |= 0x0001;
        if (device.equiped & 0x06)
            result.mask |= 0x0002;
        if (device.equiped & 0x08)
            result.mask |= 0x0004;
        for (int bit = 0; bit < 4; ++bit)
            result.count += (device.equiped >> bit) & 1;
        return result;
    }
    case dt::station43:
        return {0x003F, 6};
    default:
        return {};
    }
}

// Entries lie four bytes apart. k is not checked against a range; entryrows passes 0 to 15.
uint16_t entryvalue(const zvstatus& status, int k) {
    return wordAt(status, offsetof(zvstatus, entries) + 4 * static_cast<size_t>(k));
}

std::vector<EntryRow> entryrows(const zvdevice& device, const zvstatus& status) {
    const EntryMask mask = entrymask(device);
    std::vector<EntryRow> rows;
    // Rows come in ascending entry order and carry the entry number, not their position: mask
    // 0xA001 gives rows for 0, 13 and 15.
    for (int k = 0; k < 16; ++k) {
        if (!(mask.mask & (1u << k)))
            continue;
        const uint16_t value = entryvalue(status, k);
        const auto low = static_cast<uint8_t>(value & 0xFF);
        const auto high = static_cast<uint8_t>(value >> 8);
        const QString number = QString::number(low & 0x7F);
        EntryRow row;
        row.entry = k;
        // Bit 7 of the low byte is the mark and the other seven are the number: value 0x0185 shows
        // "(5)" with flags "01", and 0x0005 shows " 5" with flags "00".
        row.value = (low & 0x80) ? u'(' + number + u')' : u' ' + number;
        row.flags = QStringLiteral("%1").arg(high, 2, 16, QLatin1Char('0')).toUpper();
        row.flagtext = TZV20Fkts::flagtext(high);
        rows.push_back(row);
    }
    return rows;
}

// The inputs are the upper half of their word: 0x0500 gives 0x05, inputs A and C.
uint8_t inputbits(const zvstatus& status) {
    return static_cast<uint8_t>(wordAt(status, inputWordOffset) >> 8);
}

// The mask drops the six bits above M9: 0xFC05 gives 0x0005, flags M0 and M2.
uint16_t flagbits(const zvstatus& status) { return wordAt(status, flagWordOffset) & 0x03FF; }

bool maintenance(const zvstatus2& status2) { return status2.spare24 == maintenanceOn; }

OwnerLines ownerlines(const zvdevice& device, const TSetup& setup) {
    const uint8_t zone = deviceZone(device.devnr);
    const uint8_t address = deviceAddress(device.devnr);
    user owner;
    // Zones and diverters are looked up by a destination built from their address: zone 3 gives
    // 0xFC000003, and a diverter with address 0x85 in zone 3 gives 0xFD003005, its top address bit
    // removed. Other types are looked up by device number.
    if (device.typ == devicetypes::zone)
        owner = setup.finduserbydest(static_cast<int32_t>(0xFC000000u + zone));
    else if (device.typ == devicetypes::twoWayDiverter ||
             device.typ == devicetypes::threeWayDiverter)
        owner = setup.finduserbydest(
            static_cast<int32_t>(0xFD000000u + zone * 0x1000u + (address & 0x7Fu)));
    else
        owner = setup.finduserbydev(device.devnr);

    const QString name = TZV20Fkts::devstring(device);
    OwnerLines lines;
    lines.caption = langtext(420) + name;
    lines.purge = langtext(990) + name;
    // A destination of -1 would print as FFFFFFFF, so the device name stands in for it.
    const QString prefix = owner.dest == -1 || isZoneOrDiverter(device.typ)
                               ? name
                               : hex(static_cast<uint32_t>(owner.dest));
    lines.group = prefix + QStringLiteral(":  ") + QString::fromStdU16String(owner.name);
    lines.phone = langtext(785) + QStringLiteral(": ") + QString::fromStdU16String(owner.phone);
    lines.email = langtext(786) + QStringLiteral(": ") + QString::fromStdU16String(owner.email);
    lines.comment = QString::fromStdU16String(owner.comment);
    return lines;
}

} // namespace devicestate
