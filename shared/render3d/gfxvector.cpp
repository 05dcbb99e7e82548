/*
 * Turns stored integers and packed colours into scene values and computes unit normals, keeping no
 * state.
 */
#include "shared/render3d/gfxvector.h"

#include <cmath>

dVektorTAG makevektor(int32_t x, int32_t y, int32_t z) { return {x * 0.1, y * 0.1, z * 0.1}; }

GlColour makeglcolor(uint32_t colour) {
    return {(colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
            ((colour >> 16) & 0xFF) / 255.0, 1.0};
}

// The order picks the side: (1, 0, 0), (0, 1, 0) and the origin give (0, 0, -1).
dVektorTAG planeNormal(const dVektorTAG& p1, const dVektorTAG& p2, const dVektorTAG& p3) {
    const dVektorTAG a{p2.x - p3.x, p2.y - p3.y, p2.z - p3.z};
    const dVektorTAG b{p1.x - p3.x, p1.y - p3.y, p1.z - p3.z};
    const dVektorTAG n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length == 0)
        return {};
    return {n.x / length, n.y / length, n.z / length};
}
