#pragma once

#include "apps/setuped/devicetree.h"
#include "shared/model/zvcc.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// How the property form's record pages show the fields of a central control, a zone, a station
// or a diverter: which list entry a value selects (a value the list does not know selects the
// list's fallback entry), the coded numbers as text, and the lists of devices of the node's
// central control. Nothing here writes a record.
namespace recorddisplay {

// Entry v for 0..last, else the fallback entry.
int listentry(int value, int last, int fallback);
// Digits 1..6 are entries 0..5; anything else "???" (entry 6).
int digitsentry(uint8_t digits);
// The dial modes in the list's order; anything else "???".
int dialentry(uint8_t dial);
int sendrfidentry(uint8_t sendrfid);
int umlgrundentry(uint8_t umlgrund);
// Bits 1 and 2 of the arrival signal.
int aksentry(uint8_t aks);
// The motor's type byte (parameter byte 1).
QString motortype(uint8_t code);

// A BCD coded number as its decimal digits; with a nibble above 9 its hexadecimal digits, at
// least six.
QString bcdtext(int32_t value);
// Tenths as a real number: 25 reads "2.5", 30 reads "3".
QString tenthstext(int value);
// A stored colour (0x00BBGGRR) by name, or "$00BBGGRR" when it has none.
QString colourname(uint32_t colour);

// One of the zone's two blowers: the zone record keeps them field by field side by side (the
// second one's keys end in "1"), the Zone page shows each on its own sub-page.
struct Blower {
    uint8_t typ;
    uint8_t dev;
    uint8_t GU;
    uint8_t cap;
    uint8_t phasenwd;
    uint8_t speed;
    uint8_t MZ;
    uint8_t motnr;
    uint8_t frequenz;
    int32_t nachlzeit;
    int32_t auszeit;
};
inline constexpr int blowerCount = 2;
// `which` 0 is the first blower, 1 the second.
Blower blower(const zvZone& zone, int which);

// A list of the devices of the central control, as the form's device lists show it.
enum class DeviceListMode : uint8_t {
    Devices = 0,      // addresses 1..249: stations and diverters
    Stations = 1,     // addresses 1..127
    StationsOrCc = 2, // as Stations, with an entry "CC"
    Diverters = 3,    // addresses 128..249
};
struct DeviceList {
    QStringList entries; // ends in "----"
    int selected = -1;   // the entry shown
    int slot = -1;       // the cache slot of the selected device, -1 for none
};
// Slot 0 (the root) is never listed; with several devices at the address the last one in slot
// order stays selected; without one "----" is.
DeviceList devicelist(const DeviceTree& tree, uint8_t cc, DeviceListMode mode, uint8_t value);

// The blower device list shows "CC" for 0, "----" for 255 and "A" with the number for an
// address that has no device in the central control; the text is set in place of an entry.
struct BlowerDevice {
    DeviceList list;
    QString text; // empty when an entry is selected
};
BlowerDevice blowerdevice(const DeviceTree& tree, uint8_t cc, uint8_t value);

} // namespace recorddisplay
