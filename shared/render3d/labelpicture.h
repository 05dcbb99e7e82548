#pragma once

#include "shared/render3d/gfxvector.h"

#include <QImage>
#include <QString>

// The label of a device as a mask: bold text, full on a ground of none, with a margin of a
// twentieth of the text width each side; the striped form, for a selected device, has bars along
// the top and bottom edges. The plate gives the ground its device colour and the text a colour
// that stands out from it, so one picture serves every colour and a colour change costs no new
// texture. The picture has one byte a pixel and the proportions of the plate it is drawn on
// (plateUnits of 0.4 by 0.25 scene units), with sides that are powers of two (textureSize):
// a long name gets a wide picture, not a high one, so it is uploaded as it is and holds no more
// pixels than the plate shows. Needs a QGuiApplication for the font.
QImage labelPicture(const QString& text, double plateUnits, bool striped);

// The colour of the label text on a plate of the given colour: black or white, whichever stands
// out more from it.
GlColour labelTextColour(const GlColour& plate);
