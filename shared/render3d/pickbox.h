#pragma once

#include "shared/model/gfxdata.h"
#include "shared/render3d/gfxvector.h"

// The box around a device's label plate that a pick must hit.
struct PickBox {
    dVektorTAG minimum;
    dVektorTAG maximum;

    bool contains(const dVektorTAG& p) const;
};

// Width of the label plate in plate units (0.4 scene units each): 1, or 0.125 per character of
// the name when the device is labelled with its own name.
double labelWidthUnits(const gfxdata& gfx);

PickBox pickBox(const gfxdata& gfx);
