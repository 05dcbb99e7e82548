#pragma once

#include <QString>

#include <cstdint>

// How a station or diverter is named on screen by its address, once for every list and label
// that shows one: "W" and the diverter's number when the address marks a diverter, "T" and the
// address for a tube station (types 35 to 37, and 39 unless it is the variant mounted on top), else
// "S" and the address. Addresses with names of their own (the zone head, the PC side, ...) are the
// callers' to name first: 254 carries the diverter bit too.
QString addressName(uint8_t address, uint8_t typ, uint8_t oben);
