#pragma once

#include "shared/model/zvdatetime.h"

#include <cstdint>

// The one source of "now" for the whole suite, so that tests can put the plant at any moment.
// Readers and writers stamp and check every record with it, so it costs about as much as reading
// the system clock: the zone offset is looked up once per minute and kept for that minute. A
// change of the offset (daylight saving time) takes effect at the first call of the minute it
// starts in, a new time zone set on the PC from the next minute on.
namespace zvclock {

ZvDateTime now();

// The PC's local time at an instant given as milliseconds since 1970 UTC, by the kept offset
// that now() uses; a different minute looks the offset up afresh.
ZvDateTime localTimeAt(std::int64_t utcMsecsSinceEpoch);

// Tests only: from now on now() returns this value (until the clock is released).
void setFixed(ZvDateTime value);
// Back to the PC's real local time.
void release();

} // namespace zvclock
