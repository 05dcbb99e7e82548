/*
 * Works out the turn and length that lay a unit tube along +z onto a given step.
 */
#include "shared/render3d/tubepath.h"

#include <cmath>

TubeSegment calcSegment(const dVektorTAG& d) {
    constexpr double degreesPerRadian = 57.29577951308232;
    TubeSegment segment;
    segment.axis = planeNormal({0, 0, 1}, d, {0, 0, 0});
    segment.length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    segment.downward = d.x == 0 && d.y == 0 && d.z < 0;
    // A horizontal step would divide by zero in the other branch.
    if (d.z == 0) {
        segment.angle = -90;
    } else {
        // The arctangent alone cannot tell a falling step from a rising one: (1, 0, 1) gives -45,
        // while (1, 0, -1) gives 45 + 180 = 225, the same turn as -135.
        const double base = d.z < 0 && !segment.downward ? 180.0 : 0.0;
        segment.angle =
            std::atan(std::sqrt(d.x * d.x + d.y * d.y) / -d.z) * degreesPerRadian + base;
    }
    return segment;
}
