/*
 * Sums eight packed decimal digits from the lowest nibble up; even 0xFFFFFFFF gives only
 * 166666665, which fits int32_t.
 */
#include "shared/plant/bcd.h"

int32_t bcdtoint(uint32_t value, bool& error) {
    int32_t result = 0;
    int32_t weight = 1;
    for (int digit = 0; digit < 8; ++digit) {
        const auto nibble = static_cast<int32_t>(value >> (4 * digit) & 0xF);
        if (nibble > 9)
            error = true;
        result += nibble * weight;
        weight *= 10;
    }
    return result;
}
