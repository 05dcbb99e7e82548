/*
 * Works out the box of a device's label plate from its position, label offset and label width, and
 * tests whether a point lies in it, faces included.
 */
#include "shared/render3d/pickbox.h"

#include <QString>

bool PickBox::contains(const dVektorTAG& p) const {
    return minimum.x <= p.x && p.x <= maximum.x && minimum.y <= p.y && p.y <= maximum.y &&
           minimum.z <= p.z && p.z <= maximum.z;
}

double labelWidthUnits(const gfxdata& gfx) {
    if (!gfx.useName)
        return 1.0;
    // A name may fill the array without a closing zero, so the array's size ends the count too.
    qsizetype characters = 0;
    while (characters < qsizetype(std::size(gfx.gfxname)) && gfx.gfxname[characters] != 0)
        ++characters;
    return characters * 0.125;
}

PickBox pickBox(const gfxdata& gfx) {
    const dVektorTAG p = makevektor(gfx.pos3dx, gfx.pos3dy, gfx.pos3dz);
    const dVektorTAG t = makevektor(gfx.tagposx, gfx.tagposy, gfx.tagposz);
    const double w = labelWidthUnits(gfx);
    return {{p.x + t.x, p.y + t.y - 0.05, p.z + t.z},
            {p.x + t.x + 0.4 * w, p.y + t.y + 0.05, p.z + t.z + 0.25}};
}
