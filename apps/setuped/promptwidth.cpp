/*
 * Scales a title's length to pixels: 96 per inch, 10 points and 40 characters give 289.28, cut to
 * 289.
 */
#include "apps/setuped/promptwidth.h"

#include <algorithm>

namespace {

constexpr int narrowest = 270;
constexpr int widest = 640;
constexpr double characterFactor = 1.4;
constexpr double margin = 15;

} // namespace

int promptwidth(double pixelsperinch, double fontpoints, int titlecharacters) {
    const auto wanted =
        static_cast<int>(pixelsperinch / (fontpoints * characterFactor) * titlecharacters + margin);
    return std::clamp(wanted, narrowest, widest);
}
