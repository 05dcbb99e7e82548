#pragma once

#include <cstdint>

// The small result codes that the file stores hand back. Callers in other programs compare them
// as numbers, so the values are fixed.
enum class ZvResult : uint8_t {
    Done = 0,
    NotFound = 1,      // nothing there, could not be opened, short read or an unknown mode
    NoMore = 2,        // no further record yet; polling callers try again later
    NotOpen = 3,       // the file could not be opened
    FolderMissing = 4, // the folder that holds the files does not exist
    Refused = 5,       // wrong position, damaged record or a failed write
    InvalidRecord = 6, // a log record failed its checks; the last good record is returned instead
};
