/*
 * Rounds both sides of a picture to powers of two and shrinks them until they fit the texture
 * limit.
 */
#include "shared/render3d/texturesize.h"

#include <algorithm>

int nearestPowerOfTwo(int value) {
    if (value <= 1)
        return 1;
    int power = 1;
    // Ends with the two highest bits: 150 shifts six times to 2, giving 2 * 64 = 128; 192 shifts
    // six times to 3, giving 4 * 64 = 256.
    while (value > 3) {
        value >>= 1;
        power <<= 1;
    }
    return value == 3 ? power * 4 : power * value;
}

QSize textureSize(QSize picture, int maxTextureSize) {
    int w = nearestPowerOfTwo(picture.width());
    int h = nearestPowerOfTwo(picture.height());
    // A side stops at 1 while the other goes on halving: 1024 x 2 with a limit of 256 becomes 512
    // x 1, then 256 x 1. The second condition ends the loop even for a limit below 1.
    while ((w > maxTextureSize || h > maxTextureSize) && (w > 1 || h > 1)) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    return {w, h};
}
