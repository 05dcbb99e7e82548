/*
 * Answers questions about a type code from one constant table, which is searched by code, by
 * picture or by list entry. Lookups by code go through properties, whose fallback row gives
 * unknown codes harmless zeros. capacity adds the rules that depend on a node's place in the tree,
 * and placeholderstoadd subtracts the existing children from it. Nothing here keeps state, so
 * calls may come in any order.
 */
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

// Station 31 has entry 0 and six rows share entry 1, so neither number leads back to a single
// type; indextotype therefore starts at 2.
constexpr int noEntry = 0;
constexpr int noTypeEntry = 1;

// Every type the suite knows, in the order of the tree pictures.
constexpr std::array<TypeProperties, imageCount> typeTable{{
    {building, 0, 0, noTypeEntry}, {placeholder, 0, 1, noTypeEntry},
    {root, 0, 2, noTypeEntry},     {centralControl, 0, 3, noTypeEntry},
    {zone, 0, 4, noTypeEntry},     {blower, 0, 5, noTypeEntry},
    {bridgeDiverter, 0, 6, 2},     {yDiverter, 0, 7, 3},
    {twoWayDiverter, 2, 8, 4},     {threeWayDiverter, 3, 9, 5},
    {station20, 0, 10, 6},         {station21, 0, 11, 7},
    {station22, 0, 12, 8},         {station23, 1, 13, 9},
    {station24, 0, 14, 10},        {station25, 0, 15, 11},
    {station26, 0, 16, 12},        {station45, 0, 17, 13},
    {station27, 1, 18, 14},        {station28, 1, 19, 15},
    {station29, 1, 20, 16},        {station30, 1, 21, 17},
    {station31, 0, 22, noEntry},   {station32, 0, 23, 18},
    {station33, 0, 24, 19},        {station34, 0, 25, 20},
    {station35, 0, 26, 21},        {station36, 0, 27, 22},
    {station37, 1, 28, 23},        {carousel38, maxOutputs, 29, 24},
    {station39, 0, 30, 25},        {station40, 1, 31, 26},
    {station41, 1, 32, 27},        {station42, 0, 33, 28},
    {station43, 0, 34, 29},        {station44, 0, 35, 30},
    {station46, 0, 36, 31},        {carousel48, maxOutputs, 37, 35},
    {station47, 0, 38, 32},        {station49, 0, 39, 33},
    {station50, 0, 40, 34},
}};

constexpr bool picturesInOrder() {
    for (size_t i = 0; i < typeTable.size(); ++i)
        if (typeTable[i].image != static_cast<int>(i))
            return false;
    return true;
}
// imagetype indexes the table by picture without a search, which holds only while row and picture
// agree. A missing row fails here too: the array's last row would be zero-filled, with picture 0.
static_assert(picturesInOrder(), "picture n must stand at row n");

bool onZoneHead(uint8_t devbefore) { return devbefore == zoneHeadAddress; }

} // namespace

TypeProperties properties(uint8_t typ) {
    const auto* found = std::find_if(typeTable.begin(), typeTable.end(),
                                     [typ](const TypeProperties& row) { return row.typ == typ; });
    return found == typeTable.end() ? TypeProperties{typ, 0, 0, noEntry} : *found;
}

int outputs(uint8_t typ) { return properties(typ).outputs; }

int capacity(uint8_t typ, uint8_t devbefore) {
    switch (typ) {
    case root:
        return unlimited;
    case centralControl:
        return maxOutputs;
    // The table gives zones and blowers no outputs of their own, so the one child they take is
    // stated here.
    case zone:
    case blower:
        return 1;
    case station35:
    case station39:
        return onZoneHead(devbefore) ? 1 : 0;
    default:
        return outputs(typ);
    }
}

int placeholderstoadd(uint8_t typ, uint8_t devbefore, int children) {
    if (typ == root || typ == centralControl)
        return 0;
    // More children than outputs must not give a negative count: a two-way diverter with three
    // children gets 0, a three-way one with one child gets 2.
    return std::max(0, capacity(typ, devbefore) - children);
}

bool isdiverter(uint8_t typ) { return typ == twoWayDiverter || typ == threeWayDiverter; }

// Relies on the numeric order of the codes, so a code the table lacks, such as 200, also counts as
// a device.
bool isdevice(uint8_t typ) { return typ >= blower; }

// Codes without a picture of their own show picture 0, the building's.
int typeimage(uint8_t typ) { return properties(typ).image; }

uint8_t imagetype(int image) {
    if (image < 0 || image >= imageCount)
        return 0;
    return typeTable[static_cast<size_t>(image)].typ;
}

uint8_t indextotype(int index) {
    if (index < 2 || index >= typeListSize)
        return 0;
    const auto* found =
        std::find_if(typeTable.begin(), typeTable.end(),
                     [index](const TypeProperties& row) { return row.listEntry == index; });
    return found == typeTable.end() ? 0 : found->typ;
}

int typetoindex(uint8_t typ) { return properties(typ).listEntry; }

std::optional<uint8_t> deviceaddress(const QString& text, uint8_t typ) {
    int32_t value = 0;
    // The range is checked before narrowing to a byte, where 256 would become 0. Number 5 gives 5
    // for a station and 133 for a two-way diverter.
    if (!inivalue::toInteger(text, value) || value < 0 || value > highestDeviceNumber)
        return std::nullopt;
    const auto address = static_cast<uint8_t>(value);
    return isdiverter(typ) ? static_cast<uint8_t>(address | diverterAddressBit) : address;
}

} // namespace devicetypes
