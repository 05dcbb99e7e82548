/*
 * Fills an empty texture slot; a failed upload leaves it at 0.
 */
#include "shared/render3d/bmptexture.h"

bool makebmptexture(GlSink& gl, const QImage& picture, uint32_t& texture) {
    if (picture.isNull() || texture != 0)
        return false;
    texture = gl.makeTexture(picture);
    return texture != 0;
}
