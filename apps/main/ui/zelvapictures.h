#pragma once

#include <QImage>

// The pictures of the main program's windows, drawn rather than loaded so that the program needs
// no image files. Each has a pure blue background around its body, which the windows cut away
// (bitmapregion).
QImage splashPicture();   // 1000 by 438
QImage frontEndPicture(); // 264 by 153
QImage aboutPicture();    // 600 by 140, white background
