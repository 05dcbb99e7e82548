#pragma once

#include "apps/view3d/devicetable.h"
#include "apps/view3d/viewstate.h"
#include "shared/render3d/glsink.h"

#include <cstdint>
#include <vector>

namespace scenelist {
inline constexpr uint32_t scene = 1;
inline constexpr uint32_t axes = 10;
inline constexpr uint32_t grid = 20;
} // namespace scenelist

// Where the grid lines lie (on both axes), from -100 towards 100 at step tenths; with the axes
// shown no line lies under them. The step is taken as at least 1, so the lines always end.
std::vector<double> gridPositions(int32_t step, bool axis);

// Compiles the axes (10), the grid (20) and the scene (1): every initialised device from id 256
// up, then the buildings 1 to 255 (id 0 is never drawn), then the axes and grid.
void BuildDisplayLists(GlSink& gl, const ViewState& view, const DeviceTable& table);
