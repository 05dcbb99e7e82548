#pragma once

#include <cstdint>

// What a line's send queue did with a line offered to it.
enum class LineTake : uint8_t {
    Taken,  // queued; its outcome comes later
    Full,   // the queue has no room now; the line may be offered again later
    Closed, // the line is not open (or the line cannot be queued at all): it never will be sent
};
