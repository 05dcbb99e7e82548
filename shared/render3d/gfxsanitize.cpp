/*
 * Works on a copy, cutting the name at its last character and clamping each size to -1000 to 1000.
 */
#include "shared/render3d/gfxsanitize.h"

#include <algorithm>
#include <iterator>

gfxdata sanitizedGfx(const gfxdata& record) {
    gfxdata clean = record;
    clean.gfxname[std::size(clean.gfxname) - 1] = 0;
    for (int32_t* size : {&clean.groessex, &clean.groessey, &clean.groessez})
        *size = std::clamp(*size, -gfxSizeLimit, gfxSizeLimit);
    return clean;
}
