#pragma once

#include "shared/services/tcolor.h"

// How the handset looks by whether its window is the active one: black characters and enabled
// controls while active, grey characters and, with the "transparent" setting, a see-through
// window while another window has the focus.
struct HandsetLook {
    TColor fontcolour;
    bool translucent;
    bool controlsenabled;
    // Active at this check and the one before: the keyboard goes back to the hidden edit, so that
    // keys always reach the handset and never a control.
    bool focusdummy;
};

inline constexpr int translucentAlpha = 200;

HandsetLook activelook(bool active, bool wasactive, bool transparent);
