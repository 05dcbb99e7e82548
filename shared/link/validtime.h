#pragma once

#include "shared/model/zvdatetime.h"

// No plant record carries a time before 1 January 2007, 01:00.
inline constexpr ZvDateTime earliestValidTime = 39083.0 + 1.0 / 24.0;
// A time further ahead of the PC's clock than this comes from a wrong clock.
inline constexpr ZvDateTime validTimeAhead = 2.0; // days

// From the earliest valid time up to now plus two days, both ends included.
bool validtime(ZvDateTime t);
