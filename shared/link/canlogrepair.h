#pragma once

#include "shared/model/resultcodes.h"
#include "shared/model/zvcan.h"

#include <cstdint>

struct LogRewrite {
    ZvResult result = ZvResult::Done;
    int64_t kept = 0;
    // Whole records that did not fit the file, and a torn record at its end.
    int64_t removed = 0;
};

// Rewrites the log file that `can` has open with only the records that fit it (TZVCAN::fitsfile),
// each renumbered to its new offset with its line number kept. The records go to a temporary copy
// beside the file, which then takes the file's name in one rename: readers and a crash see either
// the old file or the whole new one, and the copy's name never looks like a log file's. The file
// is closed in `can` either way. Refused when the copy cannot be created, written or put in place,
// or the file cannot be read to its end; the file is then left as it was.
LogRewrite rewriteLogFile(TZVCAN& can);
