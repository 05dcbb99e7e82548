#pragma once

#include "apps/monitor/monitorcolours.h"

#include <QString>

// What one cell of the monitor's grids shows. The logic decides text and colours; the forms only
// paint them.
struct GridCell {
    QString text;
    TColor background = TColor::white;
    TColor font = monitorcolour::black;
    // The background is the desktop's button face colour instead of `background`.
    bool faceBackground = false;
};
