#pragma once

#include <array>
#include <cstdint>

// A point or direction of the scene, in scene units (ten of the 0.1-unit integers of gfxdata).
struct dVektorTAG {
    double x = 0;
    double y = 0;
    double z = 0;
};

// Red, green, blue and alpha, each 0 to 1.
using GlColour = std::array<double, 4>;

// The 0.1-unit integers of a 3D record as scene units.
dVektorTAG makevektor(int32_t x, int32_t y, int32_t z);

// A stored colour 0x00BBGGRR, opaque.
GlColour makeglcolor(uint32_t colour);

// Unit normal of the plane through three points, (p2 - p3) x (p1 - p3) normalised; the zero
// vector when the points do not span a plane.
dVektorTAG planeNormal(const dVektorTAG& p1, const dVektorTAG& p2, const dVektorTAG& p3);
