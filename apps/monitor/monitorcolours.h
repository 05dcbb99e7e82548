#pragma once

#include "shared/services/tcolor.h"

// The colours of the monitor's grids beyond the suite's common ones, as 0x00BBGGRR values.
namespace monitorcolour {

inline constexpr TColor black = static_cast<TColor>(0x000000);
inline constexpr TColor silver = static_cast<TColor>(0xC0C0C0);
inline constexpr TColor lightBlue = static_cast<TColor>(0xFFD583);
inline constexpr TColor green = static_cast<TColor>(0x008000);
inline constexpr TColor lime = static_cast<TColor>(0x00FF00);
inline constexpr TColor grey = static_cast<TColor>(0x808080);
inline constexpr TColor blue = static_cast<TColor>(0xFF0000);

} // namespace monitorcolour
