#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>

// The window shape of a picture: every pixel whose colour differs from the top-left pixel, the
// background around the drawn body. With scale, picture pixels are stretched to controlSize,
// each edge rounded, so a shaped window can show its picture at another size.
QRegion bitmapregion(const QImage& bitmap, QSize controlSize, bool scale);
