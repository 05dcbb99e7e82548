#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// What a node's `typ` byte means in the setup editor: the node kinds of the tree, how many
// outputs each device type offers, which types are diverters, the tree pictures and the entries
// of the device type list. One table for the tree, the property form and the printout.
namespace devicetypes {

inline constexpr uint8_t building = 0;
inline constexpr uint8_t placeholder = 1;
inline constexpr uint8_t root = 2;
inline constexpr uint8_t centralControl = 3;
inline constexpr uint8_t zone = 4;
inline constexpr uint8_t blower = 5;
inline constexpr uint8_t twoWayDiverter = 12;
inline constexpr uint8_t threeWayDiverter = 13;

// How many outputs the tree offers below a node of the type. Stations 35 and 39 offer one only
// while they hang directly on the zone head (`devbefore` 254).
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
