#pragma once

#include "shared/render3d/glsink.h"

#include <array>
#include <cstdint>

// The 32 texture slots every device receives: digits, the front panel, the blower pictures, the
// zone-state words and the dash pattern; slots 10, 11, 19 and 31 stay 0 here (labels are each
// device's own, the floor picture is set per building while loading). Needs the view's context
// current and a QGuiApplication for the fonts.
using TextureSlots = std::array<uint32_t, 32>;
TextureSlots BuildTextures(GlSink& gl);
