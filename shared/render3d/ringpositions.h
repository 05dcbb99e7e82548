#pragma once

#include <array>

// The sixteen places of a carousel, clockwise seen from above, starting in front of its axis.
inline constexpr std::array<std::array<double, 2>, 16> ringPositions{{
    {0, 0.3},
    {0.1, 0.3},
    {0.2, 0.2},
    {0.3, 0.1},
    {0.3, 0},
    {0.3, -0.1},
    {0.2, -0.2},
    {0.1, -0.3},
    {0, -0.3},
    {-0.1, -0.3},
    {-0.2, -0.2},
    {-0.3, -0.1},
    {-0.3, 0},
    {-0.3, 0.1},
    {-0.2, 0.2},
    {-0.1, 0.3},
}};
