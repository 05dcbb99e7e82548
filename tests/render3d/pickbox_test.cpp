#include "shared/render3d/pickbox.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

gfxdata labelled(const char16_t* name, uint8_t useName) {
    gfxdata g{};
    g.pos3dx = 10;
    g.pos3dy = 20;
    g.pos3dz = 30;
    g.tagposx = -5;
    g.useName = useName;
    std::copy(name, name + std::char_traits<char16_t>::length(name), g.gfxname);
    return g;
}

TEST(PickBox, CoversTheLabelPlateWithBoundsIncluded) {
    const PickBox box = pickBox(labelled(u"", 0));
    struct Case {
        dVektorTAG p;
        bool hit;
    };
    const Case cases[] = {
        {{0.5, 2.0, 3.0}, true},     // lower front corner
        {{0.9, 2.05, 3.25}, true},   // upper back corner
        {{0.7, 1.95, 3.1}, true},    // front face
        {{0.49, 2.0, 3.1}, false},   // left of the plate
        {{0.91, 2.0, 3.1}, false},   // right of it
        {{0.7, 2.0501, 3.1}, false}, // behind it
        {{0.7, 2.0, 3.2501}, false}, // above it
        {{0.7, 2.0, 2.9999}, false}, // below it
    };
    for (const Case& c : cases)
        EXPECT_EQ(box.contains(c.p), c.hit) << c.p.x << ' ' << c.p.y << ' ' << c.p.z;
}

TEST(PickBox, WidthFollowsTheOwnName) {
    EXPECT_DOUBLE_EQ(labelWidthUnits(labelled(u"ABCD", 0)), 1.0);
    EXPECT_DOUBLE_EQ(labelWidthUnits(labelled(u"ABCD", 1)), 0.5);
    const PickBox empty = pickBox(labelled(u"", 1));
    // Zero width: only points exactly on its x position hit.
    EXPECT_TRUE(empty.contains({0.5, 2.0, 3.1}));
    EXPECT_FALSE(empty.contains({0.5001, 2.0, 3.1}));
}

} // namespace
