#pragma once

#include "shared/link/properties.h"
#include "shared/model/progdisplay.h"
#include "shared/services/tcolor.h"

#include <QString>

#include <cstdint>

// How the handset shows a station's display image: one grid cell per character, blinking
// characters on grey every other half second.
inline constexpr TColor handsetBlack{0x000000};
inline constexpr TColor handsetGrey{0x808080};

struct HandsetCell {
    QString text; // one character; empty for character 0
    TColor background = TColor::white;
};

// The cell at a row (0-3) and column (0-15). tick is the refresh counter of 250 ms steps: bit 1
// set shows blinking characters on grey, so they change every 500 ms.
HandsetCell handsetcell(const progdisplay& image, int row, int column, uint8_t tick);

// The zone whose image shows the display of a zone: the main program keeps one image per
// serial line, under the highest zone on that line; a zone without a line on this PC is shown
// as itself.
uint8_t displayzone(const properties& settings, int zone);
