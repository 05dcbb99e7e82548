/*
 * Unpacks a stored colour for painting: orange, 0x00C0FF, becomes red 255, green 192, blue 0.
 */
#pragma once

#include "shared/services/tcolor.h"

#include <QColor>

inline QColor toQColor(TColor colour) {
    const auto value = static_cast<uint32_t>(colour);
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}
