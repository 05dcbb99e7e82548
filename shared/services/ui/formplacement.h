#pragma once

#include <QRect>
#include <QString>

#include <vector>

class QWidget;

// Window placement of forms in the program's placement file (TFormIni::setfilename). Programs
// save a window's placement when it closes and load it when the window is shown or activated.
//
// A form's section is named after its objectName(), which forms set to their component name
// ("Main", "SendMsg"); without one, the class name without its leading "T" stands in.
QString formsection(const QWidget& form);

// Geometry is the normal (not maximized or minimized) geometry of the window's client area;
// "MonitorNum" is the monitor the window overlaps most. False when the file could not be
// written, with the reason in `error`.
bool saveform(const QWidget& form, QString* error = nullptr);

// Restores size, position and state when the placement file has them for this form, moving the
// window back onto a monitor (keepReachable) if it would lie off the screens. False, with the
// form left as it is, when there is no stored placement.
bool loadform(QWidget& form);

// The screens' rectangles in the order the windowing system lists them.
std::vector<QRect> monitorRects();
