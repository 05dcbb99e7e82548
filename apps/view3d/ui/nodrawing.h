#pragma once

#include <QString>

// Whether this display can give the view an OpenGL context of the kind it draws with.
bool openGlAvailable();

// Without a context the view has no scene to show and its window cannot even be painted: the
// program says so once, in the log and in a box that does not wait for an answer, and ends when
// the box is closed or the main program is gone, as the view would. Runs the event loop; the
// program's exit code.
int runWithoutDrawing();
