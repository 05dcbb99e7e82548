#pragma once

#include "shared/render3d/glsink.h"

#include <QImage>

#include <cstdint>

// Makes a texture of a picture into texture, never replacing one: false for a null picture or
// when texture already names one.
bool makebmptexture(GlSink& gl, const QImage& picture, uint32_t& texture);
