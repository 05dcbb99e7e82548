/*
 * Makes the textures shared by the scene's objects from the built-in pictures and returns their
 * names by slot, ready for the loader to hand to each device.
 */
#include "apps/view3d/scenetextures.h"

#include "shared/render3d/bmptexture.h"
#include "shared/render3d/defaultpictures.h"
#include "shared/render3d/listnames.h"

TextureSlots BuildTextures(GlSink& gl) {
    // Slots that are not filled below keep the name 0.
    TextureSlots slots{};
    makebmptexture(gl, defaultpictures::panel(), slots[slot::panel]);
    for (int b = 0; b < 5; ++b)
        makebmptexture(gl, defaultpictures::blower(b),
                       slots[static_cast<size_t>(slot::blower + b)]);
    makebmptexture(gl, defaultpictures::black(), slots[slot::zoneError]);
    for (int s = 0; s < 10; ++s)
        makebmptexture(gl, defaultpictures::zoneStateWord(s),
                       slots[static_cast<size_t>(slot::zoneState + s)]);
    // The digits have no base constant: the digit itself is the slot, so 7 lies in slot 7 and
    // slots 0 to 9 are taken.
    for (int d = 0; d < 10; ++d)
        makebmptexture(gl, defaultpictures::word(QString::number(d)),
                       slots[static_cast<size_t>(d)]);
    makebmptexture(gl, defaultpictures::dashes(), slots[slot::dashes]);
    return slots;
}
