#pragma once

#include <cstdint>

// A device id is 16 bits: the zone in the high byte, the device's address in the zone in the low
// byte. Status files are indexed by it and telegrams, events and transports carry it.

inline constexpr uint8_t ccAddress = 0;
inline constexpr uint8_t pcAddress = 252;
inline constexpr uint8_t zoneHeadAddress = 254;
inline constexpr uint8_t broadcastAddress = 255;
inline constexpr uint8_t diverterAddressBit = 0x80;

constexpr uint16_t makeDeviceId(uint8_t zone, uint8_t address) {
    return static_cast<uint16_t>(zone << 8 | address);
}

constexpr uint8_t deviceZone(uint16_t id) { return static_cast<uint8_t>(id >> 8); }

constexpr uint8_t deviceAddress(uint16_t id) { return static_cast<uint8_t>(id); }

constexpr bool isDiverterAddress(uint8_t address) { return (address & diverterAddressBit) != 0; }

// Further fixed addresses that have names of their own on screen.
inline constexpr uint8_t ethernetAddress = 249;
inline constexpr uint8_t slaveCcAddress = 250;
inline constexpr uint8_t programmerAddress = 251;
inline constexpr uint8_t guAddress = 253;
