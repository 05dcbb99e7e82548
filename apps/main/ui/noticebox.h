#pragma once

#include <QString>

// Messages of the main program, which runs the plant unattended: with a display a box that does
// not hold the program (no nested loop, the timers and threads keep going). Without one nothing
// is shown: the program has logged the message to standard error already.
void showNotice(const QString& text);
// True when no one can see a window (the offscreen or minimal platform).
bool headless();
