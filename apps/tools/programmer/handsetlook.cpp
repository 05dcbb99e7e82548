/*
 * Derives the handset's colour, translucency, control state and focus rule from three flags.
 */
#include "apps/tools/programmer/handsetlook.h"

#include "apps/tools/programmer/handsetdisplay.h"

HandsetLook activelook(bool active, bool wasactive, bool transparent) {
    return {active ? handsetBlack : handsetGrey, transparent && !active, active,
            active && wasactive};
}
