#pragma once

#include "platform/recordfile.h"

#include <cstdint>

// The size of an open file as the plant link hands it to its callers: 0 when nothing is open or
// the size cannot be read. Callers keep sizes in 32 bits, where the values from 4294967281 on
// stand for a failed size query, so such sizes give 0 as well.
uint32_t filesize(const RecordFile& file);
