#pragma once

#include "shared/render3d/gfxvector.h"

// How the unit tube (along +z from the origin) is turned onto one step d of a tube path.
struct TubeSegment {
    dVektorTAG axis;       // rotation axis, d x (0, 0, 1) normalised; zero for a vertical step
    double angle = 0;      // degrees
    double length = 0;     // |d|
    bool downward = false; // straight down: drawn from the lower end upward, unturned
};

TubeSegment calcSegment(const dVektorTAG& d);
