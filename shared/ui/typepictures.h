#pragma once

#include <QImage>
#include <QSize>

// The pictures of the device types, drawn by the program: one per entry of the picture table
// (devicetypes::typeimage), 32 pixels wide and 52 high, on a transparent ground. The tree shows
// them beside its nodes. Drawing needs the program's QGuiApplication for the type codes' font.
inline constexpr QSize typePictureSize{32, 52};

// Pictures outside the table give picture 0.
QImage typepicture(int image);
