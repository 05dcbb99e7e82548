#pragma once

#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class IniDocument;

// Where a window was, kept per window in its program's placement file: a section named after
// the window with "IniExists", "Top", "Left", "Width", "Height", "State", "MonitorCount" and
// "MonitorNum", all written in decimal.
enum class WindowShowState : int { Normal = 0, Minimized = 1, Maximized = 2 };

struct WindowPlacement {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    WindowShowState state = WindowShowState::Normal;
    int monitorCount = 1; // monitors present when saved
    int monitorNum = 0;   // index of the window's monitor when saved
};

// Writes "IniExists" first and "MonitorNum" last; a new section therefore lists them in reverse.
void writePlacement(IniDocument& ini, const QString& section, const WindowPlacement& placement);

// Nothing unless the section has "IniExists" true. Keys that are missing or hold no number keep
// the values of `current`; so do a width or height below 1 and an unknown state.
std::optional<WindowPlacement> readPlacement(const IniDocument& ini, const QString& section,
                                             const WindowPlacement& current);

// The monitor a window is on: the one it overlaps most (the first of equals), else the nearest.
// -1 without monitors.
int monitorIndexFor(const QRect& window, const std::vector<QRect>& monitors);

// Moves a window so that its top and a strip of its width lie on its monitor (monitorIndexFor):
// - top above the monitor: unless the window's top still lies on a monitor once the window is
//   moved up by half its height (a monitor above holds the title bar), the top becomes the
//   monitor's top;
// - top at or below the monitor's bottom: the top becomes the monitor's top;
// - less than 5 pixels of the window right of the monitor's left edge, or its left edge beyond
//   the monitor's right edge minus 10: the left becomes the monitor's left.
// Width and height stay; a width or height of 0 counts as 1. Without monitors nothing moves.
QRect keepReachable(const QRect& window, const std::vector<QRect>& monitors);
