#pragma once

#include "shared/model/zvstatus.h"
#include "shared/render3d/gfxvector.h"

#include <optional>

// The colour a device's status paints over the colour its part was given, or none when no rule
// applies. Later rules win: yellow mark (status2 byte 8), green mark (byte 7), yellow status
// bit, device error bit, error count above 1.
std::optional<GlColour> statusColour(const zvstatus& status, const zvstatus2& status2);
