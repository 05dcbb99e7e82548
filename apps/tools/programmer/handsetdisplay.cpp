/*
 * Turns one character of a display image into a grid cell and picks the zone whose image is read.
 */
#include "apps/tools/programmer/handsetdisplay.h"

#include "apps/tools/programmer/handsetzone.h"
#include "shared/link/zonerules.h"

namespace {

constexpr uint8_t blinkPhaseBit = 0x02;

} // namespace

HandsetCell handsetcell(const progdisplay& image, int row, int column, uint8_t tick) {
    const int index = progdisplayIndex(row, column);
    HandsetCell cell;
    if (const char16_t character = image.chars[index]; character != 0)
        cell.text = QString(QChar(character));
    // Over ticks 0 to 3 a blinking cell is white at 0 and 1 and grey at 2 and 3.
    if (image.blink[index] != 0 && (tick & blinkPhaseBit) != 0)
        cell.background = handsetGrey;
    return cell;
}

uint8_t displayzone(const properties& settings, int zone) {
    const int own = handsetzone::clamp(zone);
    const uint8_t line = getcomzone(settings, own);
    return line != 0 ? line : static_cast<uint8_t>(own);
}
