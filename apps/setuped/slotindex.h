#pragma once

#include <cstddef>
#include <cstdint>

// The setup editor's record cache has 1024 slots; every node of the device tree owns one, the
// root slot 0. A slot number and a node's position in the tree's display order are both small
// numbers that must not mix, so the slot number has a type of its own.
enum class SlotIndex : uint16_t {};

inline constexpr int slotCount = 1024;
inline constexpr SlotIndex rootSlot{0};

constexpr int slotnumber(SlotIndex slot) { return static_cast<int>(slot); }
constexpr size_t at(SlotIndex slot) { return static_cast<size_t>(slot); }

// A node of the tree, numbered anew each time a slot is handed to a node, so that a copy of a
// slot taken before the slot was freed and handed out again is told from the slot's new node.
enum class NodeId : uint32_t {};
inline constexpr NodeId noNode{0};
