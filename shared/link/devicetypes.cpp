#include "shared/link/devicetypes.h"

#include "shared/model/deviceid.h"
#include "shared/services/inidocument.h"

#include <algorithm>
#include <array>

namespace devicetypes {

namespace {

constexpr int unlimited = 255;
constexpr int maxOutputs = 16;
constexpr int highestDeviceNumber = 120;

// The type of each entry of the device type list; entries 0 and 1 have none.
constexpr std::array<uint8_t, typeListSize> typeOfEntry{
    0,  0,  10, 11, 12, 13, 20, 21, 22, 23, 24, 25, 26, 45, 27, 28, 29, 30,
    32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 46, 47, 49, 50, 48};

// The type each picture stands for.
constexpr std::array<uint8_t, imageCount> typeOfImage{
    0,  1,  2,  3,  4,  5,  10, 11, 12, 13, 20, 21, 22, 23, 24, 25, 26, 45, 27, 28, 29,
    30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 46, 48, 47, 49, 50};

bool onZoneHead(uint8_t devbefore) { return devbefore == zoneHeadAddress; }

} // namespace

int capacity(uint8_t typ, uint8_t devbefore) {
    switch (typ) {
    case root:
        return unlimited;
    case centralControl:
        return maxOutputs;
    case zone:
    case blower:
    case 23:
    case 27:
    case 28:
    case 29:
    case 30:
    case 37:
    case 40:
    case 41:
        return 1;
    case 35:
    case 39:
        return onZoneHead(devbefore) ? 1 : 0;
    case twoWayDiverter:
        return 2;
    case threeWayDiverter:
        return 3;
    case 38:
    case 48:
        return maxOutputs;
    default:
        return 0;
    }
}

int placeholderstoadd(uint8_t typ, uint8_t devbefore, int children) {
    if (typ == root || typ == centralControl)
        return 0;
    return std::max(0, capacity(typ, devbefore) - children);
}

bool isdiverter(uint8_t typ) { return typ == twoWayDiverter || typ == threeWayDiverter; }

bool isdevice(uint8_t typ) { return typ >= blower; }

int typeimage(uint8_t typ) {
    const auto* found = std::find(typeOfImage.begin(), typeOfImage.end(), typ);
    // Codes without a picture of their own show picture 0, the building's.
    return found == typeOfImage.end() ? 0 : static_cast<int>(found - typeOfImage.begin());
}

uint8_t imagetype(int image) {
    if (image < 0 || image >= imageCount)
        return 0;
    return typeOfImage[static_cast<size_t>(image)];
}

uint8_t indextotype(int index) {
    if (index < 2 || index >= typeListSize)
        return 0;
    return typeOfEntry[static_cast<size_t>(index)];
}

int typetoindex(uint8_t typ) {
    if (typ <= blower)
        return 1;
    const auto* found = std::find(typeOfEntry.begin() + 2, typeOfEntry.end(), typ);
    return found == typeOfEntry.end() ? 0 : static_cast<int>(found - typeOfEntry.begin());
}

std::optional<uint8_t> deviceaddress(const QString& text, uint8_t typ) {
    int32_t value = 0;
    if (!inivalue::toInteger(text, value) || value < 0 || value > highestDeviceNumber)
        return std::nullopt;
    const auto address = static_cast<uint8_t>(value);
    return isdiverter(typ) ? static_cast<uint8_t>(address | diverterAddressBit) : address;
}

} // namespace devicetypes
