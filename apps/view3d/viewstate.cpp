/*
 * Compares view blocks and limits their numeric options.
 */
#include "apps/view3d/viewstate.h"

#include <algorithm>

namespace {

// Exact comparison without tolerance, so even a rounding difference makes two views unequal.
bool sameVector(const dVektorTAG& a, const dVektorTAG& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

// Lists the fields by hand: a field added to ViewState must be added here, or changes to it go
// unnoticed.
bool ViewState::operator==(const ViewState& o) const {
    return sameVector(eye, o.eye) && sameVector(centre, o.centre) && parallel == o.parallel &&
           softmove == o.softmove && grid == o.grid && axis == o.axis && floorBMP == o.floorBMP &&
           nav2d == o.nav2d && bcolor == o.bcolor && step == o.step && autozoom == o.autozoom &&
           zoom == o.zoom;
}

// Works on its by-value copy; a step of 0 becomes 1 and an autozoom of 9 becomes 4.
ViewState clampedView(ViewState view) {
    view.step = std::clamp(view.step, viewlimits::minStep, viewlimits::maxStep);
    view.autozoom = std::clamp(view.autozoom, viewlimits::minAutozoom, viewlimits::maxAutozoom);
    view.zoom = std::clamp(view.zoom, viewlimits::minZoom, viewlimits::maxZoom);
    return view;
}
