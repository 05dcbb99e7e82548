#pragma once

#include <cstdint>

// The central controls send dates and times as binary-coded decimals. Reads value as eight 4-bit
// decimal digits, units in the lowest nibble, and returns their sum with the digit weights.
// error becomes true when a nibble is above 9 (that nibble still counts with its value 10..15);
// it is never cleared here, so one flag can collect the verdict over several values.
// 0x1234 gives 1234; 0x1A gives 20 with error set.
int32_t bcdtoint(uint32_t value, bool& error);
