#pragma once

#include <cstdint>

// Display-list names. The scene's own lists are 1, 10 and 20; the shared shapes and the lists of
// each device (base + device id) keep clear of them.
namespace glist {
inline constexpr uint32_t tube = 30;
inline constexpr uint32_t cone = 31;
inline constexpr uint32_t ball = 40;
inline constexpr uint32_t carrier = 60;
inline constexpr uint32_t cube = 70;
inline constexpr uint32_t cubeEdges = 80;
inline constexpr uint32_t labelPlate = 90;
inline constexpr uint32_t panelPicture = 95;
inline constexpr uint32_t housingBox = 100;
inline constexpr uint32_t lightBox = 101;
inline constexpr uint32_t wallPiece = 102;
inline constexpr uint32_t flap = 201;
inline constexpr uint32_t drum = 203;
inline constexpr uint32_t basket = 300;
inline constexpr uint32_t channel = 400;

inline constexpr uint32_t device = 100000;
inline constexpr uint32_t moving = 200000;
inline constexpr uint32_t tubePath = 300000;
inline constexpr uint32_t front = 400000;
inline constexpr uint32_t housing = 500000;
inline constexpr uint32_t label = 600000;
} // namespace glist

// Texture slots of a device.
namespace slot {
inline constexpr int label = 10;
inline constexpr int selectedLabel = 11;
inline constexpr int panel = 12;
inline constexpr int blower = 13; // 13 to 17
inline constexpr int zoneError = 18;
inline constexpr int zoneState = 20; // 20 to 29
inline constexpr int dashes = 30;
inline constexpr int floorPicture = 31;
inline constexpr int count = 32;
} // namespace slot
