#pragma once

#include "shared/model/zvdatetime.h"

// The one source of "now" for the whole suite, so that tests can put the plant at any moment.
namespace zvclock {

ZvDateTime now();

// Tests only: from now on now() returns this value (until the clock is released).
void setFixed(ZvDateTime value);
// Back to the PC's real local time.
void release();

} // namespace zvclock
