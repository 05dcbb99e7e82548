#pragma once

#include "shared/model/transport.h"

#include <array>
#include <cstdint>

// One page request of the window: where to start, which way to fill, and how many rows.
struct SearchJob {
    uint32_t start = 1; // search position; 0 is taken as 1
    bool forward = false;
    bool extractall = false; // every record, not only the last leg of each TAN
    uint8_t anchor = 0;      // a grid row whose record stays in that row
    uint32_t tan = 0;        // records of this TAN are always shown
    uint8_t rows = 0;        // data rows of the page
};

// The largest page: the grid shows at most this many data rows, whatever the window height.
inline constexpr int maxPageRows = 255;

// A filled page: entry i (1 to rows) is grid row i; entry 0 stays empty. A record whose own
// offset is 0 counts as an empty entry.
struct SearchPage {
    std::array<transport, maxPageRows + 1> records{};
    std::array<uint32_t, maxPageRows + 1> positions{};
    uint32_t count = 0; // highest search position when the page was made
    bool needsrefresh = false;
    bool complete = false; // false when the job was abandoned for a newer one
};

// Set on the page copy of a record whose TAN chain holds an arrived leg; never on file.
inline constexpr uint16_t transportChainArrived = 0x4000;
