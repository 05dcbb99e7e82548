#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// What a node's `typ` byte means in the setup editor: the node kinds of the tree, how many
// outputs each device type offers, which types are diverters, the tree pictures and the entries
// of the device type list. One table for the tree, the property form and the printout.
namespace devicetypes {

// The node kinds of the tree.
inline constexpr uint8_t building = 0;
inline constexpr uint8_t placeholder = 1; // "NC": a free output of its parent
inline constexpr uint8_t root = 2;
inline constexpr uint8_t centralControl = 3;
inline constexpr uint8_t zone = 4;
inline constexpr uint8_t blower = 5;

// The diverters.
inline constexpr uint8_t bridgeDiverter = 10;
inline constexpr uint8_t yDiverter = 11;
inline constexpr uint8_t twoWayDiverter = 12;
inline constexpr uint8_t threeWayDiverter = 13;

// The stations carry the maker's model designations, which come from the language table; the
// code knows them by their type number.
inline constexpr uint8_t station20 = 20;
inline constexpr uint8_t station21 = 21;
inline constexpr uint8_t station22 = 22;
inline constexpr uint8_t station23 = 23;
inline constexpr uint8_t station24 = 24;
inline constexpr uint8_t station25 = 25;
inline constexpr uint8_t station26 = 26;
inline constexpr uint8_t station27 = 27;
inline constexpr uint8_t station28 = 28;
inline constexpr uint8_t station29 = 29;
inline constexpr uint8_t station30 = 30;
inline constexpr uint8_t station31 = 31;
inline constexpr uint8_t station32 = 32;
inline constexpr uint8_t station33 = 33;
inline constexpr uint8_t station34 = 34;
inline constexpr uint8_t station35 = 35;
inline constexpr uint8_t station36 = 36;
inline constexpr uint8_t station37 = 37;
inline constexpr uint8_t carousel38 = 38; // a carousel of 16 positions
inline constexpr uint8_t station39 = 39;
inline constexpr uint8_t station40 = 40;
inline constexpr uint8_t station41 = 41;
inline constexpr uint8_t station42 = 42;
inline constexpr uint8_t station43 = 43;
inline constexpr uint8_t station44 = 44;
inline constexpr uint8_t station45 = 45;
inline constexpr uint8_t station46 = 46;
inline constexpr uint8_t station47 = 47;
inline constexpr uint8_t carousel48 = 48; // a carousel of 16 positions
inline constexpr uint8_t station49 = 49;
inline constexpr uint8_t station50 = 50;

// What each known type is: the outputs a device of the type has of its own (2 and 3 for the
// two-way and three-way diverters, 1 for the single-output stations, 16 for the carousels), its
// tree picture and its entry in the device type list (0: the list has none).
struct TypeProperties {
    uint8_t typ;
    int outputs;
    int image;
    int listEntry;
};
// The properties of a type; a code the suite does not know has no outputs, picture 0 and list
// entry 0.
TypeProperties properties(uint8_t typ);

// How many outputs a device of the type has of its own, wherever it hangs.
int outputs(uint8_t typ);
// How many outputs the tree offers below a node of the type: no limit below the root, 16 below a
// central control, one below a zone and a blower, and a device's own outputs below a device.
// Stations 35 and 39 offer one only while they hang directly on the zone head (`devbefore` 254).
int capacity(uint8_t typ, uint8_t devbefore);
// How many placeholders a node with `children` children gets: the free outputs of the types that
// have at most 16, none below the root or a central control.
int placeholderstoadd(uint8_t typ, uint8_t devbefore, int children);
// Two-way and three-way diverters carry bit 7 in their address.
bool isdiverter(uint8_t typ);
// A device of the plant (blower, diverter, station), as opposed to the root, a building, a
// central control, a zone or a placeholder.
bool isdevice(uint8_t typ);

// The tree pictures: 41 of them, one per type family.
inline constexpr int imageCount = 41;
int typeimage(uint8_t typ);
// The type a picture stands for; pictures outside the list give 0.
uint8_t imagetype(int image);

// The device type list: entry n shows language text 580 + n. Entries 0 and 1 stand for no type.
inline constexpr int typeListSize = 36;
inline constexpr int typeListFirstText = 580;
// 0 for entries 0 and 1 and for anything outside 2..35 (also -1, no selection).
uint8_t indextotype(int index);
// Types 0 to 5 give entry 1; codes the list does not hold give entry 0 ("???").
int typetoindex(uint8_t typ);

// The address a device number typed by the user gives a device of the type: 0 to 120, with bit
// 7 for the diverters that carry it (128 to 248). Nothing for any other text, so no device can
// take a zone head's, the PC's or another reserved address.
std::optional<uint8_t> deviceaddress(const QString& text, uint8_t typ);

} // namespace devicetypes
