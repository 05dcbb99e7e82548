#pragma once

#include "shared/model/gfxdata.h"

// A 3D record as the renderer may trust it: the label name ends within its field and the box
// sizes lie in the range the setup editor allows, however the record was written.
gfxdata sanitizedGfx(const gfxdata& record);

inline constexpr int32_t gfxSizeLimit = 1000;
