#pragma once

#include <QImage>

// The small pictures of the device state window, drawn by the program on a transparent ground:
// the 42 state pictures (64 x 64; 0 to 2 are the overlays: green double arrow, warning triangle,
// question mark) and the four input and flag marks (25 x 25).
namespace statepictures {

enum class Mark : int { InputOff = 0, InputOn = 1, FlagOff = 2, FlagOn = 3 };

// An index outside the list gives a blank picture.
QImage statepicture(int index);
QImage mark(Mark which);

} // namespace statepictures
