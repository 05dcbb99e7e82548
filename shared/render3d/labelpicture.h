#pragma once

#include <QImage>
#include <QString>

// The label of a device: dark bold text on white, with a margin of a twentieth of the text
// width each side. The striped form, for a selected device, has black bars along the top and
// bottom edges. The picture is drawn straight at the size its texture gets (sides that are
// powers of two, textureSize), the layout stretched to fill it as the plate stretches the
// texture, so it is uploaded as it is. Needs a QGuiApplication for the font.
QImage labelPicture(const QString& text, bool striped);
