#pragma once

#include <QPixmap>

#include <vector>

// The panel's own pictures, drawn at start: the status icons (48 x 28, indices of statusicon),
// the transport-kind icons (50 x 40, indices of kindicon), the two check boxes of the confirm
// column and the header pictures of columns 22 to 26.
std::vector<QPixmap> statusicons();
std::vector<QPixmap> kindicons();
// s: the box size (button size - 7).
QPixmap checkbox(int s, bool ticked);
// Column 22 to 26 headers and the glyph of the command-29 button.
QPixmap headerpicture(int column);
QPixmap repeatglyph(int size);
