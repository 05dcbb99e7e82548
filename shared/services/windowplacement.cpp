/*
 * Stores a window's placement in an ini section, reads it back, and corrects a rectangle that the
 * present monitors would leave out of reach. readPlacement takes stored numbers over the caller's
 * current values, and keepReachable works on rectangles alone, so the caller has to connect the
 * two. Both reachability tests rest on monitorIndexFor, which picks a monitor by overlap and,
 * failing that, by distance.
 */
#include "shared/services/windowplacement.h"

#include "shared/services/inidocument.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr QLatin1String iniExists("IniExists");
constexpr QLatin1String topKey("Top");
constexpr QLatin1String leftKey("Left");
constexpr QLatin1String widthKey("Width");
constexpr QLatin1String heightKey("Height");
constexpr QLatin1String stateKey("State");
constexpr QLatin1String monitorCountKey("MonitorCount");
constexpr QLatin1String monitorNumKey("MonitorNum");

// Checked before the cast in readPlacement, so that a stored number outside the enum does not
// become a WindowShowState.
bool isKnownState(int32_t state) {
    return state == static_cast<int>(WindowShowState::Normal) ||
           state == static_cast<int>(WindowShowState::Minimized) ||
           state == static_cast<int>(WindowShowState::Maximized);
}

int64_t overlapArea(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    // The product is formed in 64 bits, since two large int sides could overflow 32 bits.
    return both.isEmpty() ? 0 : int64_t{both.width()} * both.height();
}

// The square of the gap between two rectangles; an axis on which they overlap or touch adds 0. A
// window with left 2000 beside a monitor with left 0 and width 1920 has dx = 2000 - 1920 = 80. The
// square root is not needed for comparing. Left plus width is used because QRect::right() is one
// less than that.
int64_t squaredDistance(const QRect& a, const QRect& b) {
    const int64_t dx = std::max<int64_t>({0, int64_t{b.left()} - (int64_t{a.left()} + a.width()),
                                          int64_t{a.left()} - (int64_t{b.left()} + b.width())});
    const int64_t dy = std::max<int64_t>({0, int64_t{b.top()} - (int64_t{a.top()} + a.height()),
                                          int64_t{a.top()} - (int64_t{b.top()} + b.height())});
    return dx * dx + dy * dy;
}

} // namespace

void writePlacement(IniDocument& ini, const QString& section, const WindowPlacement& placement) {
    ini.writeBool(section, iniExists, true);
    ini.writeInteger(section, topKey, placement.top);
    ini.writeInteger(section, leftKey, placement.left);
    ini.writeInteger(section, widthKey, placement.width);
    ini.writeInteger(section, heightKey, placement.height);
    ini.writeInteger(section, stateKey, static_cast<int>(placement.state));
    ini.writeInteger(section, monitorCountKey, placement.monitorCount);
    ini.writeInteger(section, monitorNumKey, placement.monitorNum);
}

std::optional<WindowPlacement> readPlacement(const IniDocument& ini, const QString& section,
                                             const WindowPlacement& current) {
    // A missing key reads as false, so a section that was not written before gives nothing and the
    // caller can keep its own placement.
    if (!ini.readBool(section, iniExists, false))
        return std::nullopt;
    // Starting from current means a rejected width, height or state simply leaves the caller's
    // value in place.
    WindowPlacement placement = current;
    placement.top = ini.readInteger(section, topKey, current.top);
    placement.left = ini.readInteger(section, leftKey, current.left);
    const int32_t width = ini.readInteger(section, widthKey, current.width);
    const int32_t height = ini.readInteger(section, heightKey, current.height);
    if (width > 0)
        placement.width = width;
    if (height > 0)
        placement.height = height;
    const int32_t state = ini.readInteger(section, stateKey, static_cast<int>(current.state));
    if (isKnownState(state))
        placement.state = static_cast<WindowShowState>(state);
    placement.monitorCount = ini.readInteger(section, monitorCountKey, current.monitorCount);
    placement.monitorNum = ini.readInteger(section, monitorNumKey, current.monitorNum);
    return placement;
}

int monitorIndexFor(const QRect& window, const std::vector<QRect>& monitors) {
    int best = -1;
    int64_t bestArea = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int64_t area = overlapArea(window, monitors[i]);
        // The strict comparison keeps the first of equal overlaps and leaves best at -1 when no
        // monitor is touched, which leads to the distance pass below.
        if (area > bestArea) {
            best = static_cast<int>(i);
            bestArea = area;
        }
    }
    if (best >= 0)
        return best;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int64_t distance = squaredDistance(window, monitors[i]);
        if (distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

QRect keepReachable(const QRect& window, const std::vector<QRect>& monitors) {
    if (monitors.empty())
        return window;
    int top = window.top();
    int left = window.left();
    // An empty rectangle overlaps nothing, so a size of 0 is raised to 1 for choosing the monitor;
    // the returned rectangle keeps the size it came with.
    const int width = std::max(window.width(), 1);
    const int height = std::max(window.height(), 1);
    // The list is not empty here, so an index is found and the cast does not meet -1.
    const QRect monitor =
        monitors[static_cast<size_t>(monitorIndexFor(QRect(left, top, width, height), monitors))];
    const int mt = monitor.top();
    const int ml = monitor.left();
    if (top < mt) {
        // Take a window with top -100 and height 600 on a monitor with top 0: the probe is -400.
        // With a second monitor directly above, from -1080 to 0, the probe overlaps that one more,
        // and -400 is not above -1080, so the window stays. Without it the probe lies above 0 and
        // the top becomes 0.
        const int probe = top - height / 2;
        const QRect probeMonitor = monitors[static_cast<size_t>(
            monitorIndexFor(QRect(left, probe, width, height), monitors))];
        if (probe < probeMonitor.top())
            top = mt;
    } else if (top >= mt + monitor.height()) {
        // Below its nearest monitor a window is on no monitor at all.
        top = mt;
    }
    // On a monitor with left 0 and width 1920, a window 300 wide stays at left -295 (5 pixels
    // show) but moves to 0 from -296. On the right it stays at 1910 and moves from 1911.
    if (left + width - 5 < ml || left > ml + monitor.width() - 10)
        left = ml;
    return QRect(left, top, window.width(), window.height());
}
