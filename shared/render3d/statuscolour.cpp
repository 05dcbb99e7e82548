/*
 * Runs the tests from weakest to strongest, each overwriting the colour so far, so their order is
 * their priority. With cmd5mark set and neither status bit, a pollcount of 1 gives green and 2
 * gives red.
 */
#include "shared/render3d/statuscolour.h"

#include "shared/render3d/statusbytes.h"

std::optional<GlColour> statusColour(const zvstatus& status, const zvstatus2& status2) {
    constexpr GlColour yellow{0.7, 0.7, 0, 1};
    constexpr GlColour green{0, 0.7, 0, 1};
    constexpr GlColour red{1, 0, 0, 1};
    std::optional<GlColour> colour;
    if (status2.cmd20mark != 0)
        colour = yellow;
    if (status2.cmd5mark != 0)
        colour = green;
    if (status.status & yellowMarkBit)
        colour = yellow;
    if (status.status & deviceErrorBit)
        colour = red;
    if (status.pollcount > 1)
        colour = red;
    return colour;
}
