#pragma once

#include <QImage>

// Our own drawing of the navigation pad at its control size (233 x 129): a ring of four arrow
// buttons around the home button, the close button top right, the menu button on the left and
// four buttons along the front edge, on a plain background that the window's shape cuts away.
// lit: the hot zone drawn in a lighter green (0 none; 9 lights the home button like 8).
QImage padPicture(int lit);
