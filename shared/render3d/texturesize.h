#pragma once

#include <QSize>

// The size a picture gets as a texture: each side rounded to a power of two, up when its two
// highest bits are both set and down otherwise (150 -> 128, 192 -> 256), then halved together
// while a side is above the largest texture the context takes. The same fit as GLU's mipmap
// builders, so a picture looks as it always did.
int nearestPowerOfTwo(int value);
QSize textureSize(QSize picture, int maxTextureSize);
