#pragma once

#include "shared/model/zvstatus.h"

#include <cstdint>

// The status words the renderer reads, named by what they mean to a drawing.

inline constexpr uint8_t deviceErrorBit = 0x80;      // status byte 3
inline constexpr uint8_t yellowMarkBit = 0x02;       // status byte 3
inline constexpr uint8_t sendPlaceBit = 0x01;        // status byte 3
inline constexpr uint8_t carrierInStationBit = 0x40; // status byte 3
inline constexpr uint32_t emptySlot = 0xFFFFFFFF;
inline constexpr uint32_t occupiedSlotLimit = 0xFF000000;
// Firmware from this version on reports some positions doubled.
inline constexpr uint32_t doubledPositionVersion = 0x42600;

// Low 16 bits of drive entry n: bits 0-6 position, bit 7 highlight, bits 8-15 fault level.
inline uint16_t driveWord(const zvstatus& s, int n) { return s.entries[n].value; }
inline uint8_t drivePosition(uint16_t word) { return word & 0x7F; }
inline bool driveHighlight(uint16_t word) { return (word & 0x80) != 0; }
inline bool driveFault(uint16_t word) { return (word >> 8) >= 2; }

// Word at offset 72: bits 0-7 carriers at tube switches 0-7, bit 12 the carrier mark.
inline uint16_t carrierMask(const zvstatus& s) {
    return static_cast<uint16_t>(s.marker | s.markerinfo << 8);
}
inline void setCarrierMask(zvstatus& s, uint16_t mask) {
    s.marker = static_cast<uint8_t>(mask);
    s.markerinfo = static_cast<uint8_t>(mask >> 8);
}

// Word at offset 74 of a zone head: above 255 selects the second set of blower pictures.
inline uint16_t blowerWord(const zvstatus& s) {
    return static_cast<uint16_t>(s.zonesummary | s.zonedetail << 8);
}

inline bool versionBelowDoubled(uint32_t version) {
    return (version & 0xFFFFFF) < doubledPositionVersion;
}
