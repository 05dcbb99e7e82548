/*
 * Narrows a 64-bit file size to 32 bits; 4294967280 is the largest passed on, so the cast cannot
 * wrap.
 */
#include "shared/link/filesize.h"

namespace {

constexpr int64_t firstFailureAnswer = 4294967281;

} // namespace

uint32_t filesize(const RecordFile& file) {
    const int64_t size = file.size();
    if (size < 0 || size >= firstFailureAnswer)
        return 0;
    return static_cast<uint32_t>(size);
}
