#pragma once

#include <QImage>
#include <QString>

// The label of a device: dark bold text on white, with a margin of a twentieth of the text
// width each side. The striped form, for a selected device, has black bars along the top and
// bottom edges. Needs a QGuiApplication for the font.
QImage labelPicture(const QString& text, bool striped);
