/*
 * Computes new camera poses in the shared view block. FocusPoint builds a pose and passes it to
 * goTo, which either writes it at once or starts the soft move. A soft move is a small state
 * machine: the first step records target and distance, later steps add a fixed share of that
 * distance, and the last one sets the target exactly. The caller has to keep stepping until
 * softMoving() turns false.
 */
#include "apps/view3d/viewcamera.h"

#include <algorithm>
#include <cmath>

namespace {

dVektorTAG diff(const dVektorTAG& a, const dVektorTAG& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

void addShare(dVektorTAG& v, const dVektorTAG& d, double share) {
    v.x += share * d.x;
    v.y += share * d.y;
    v.z += share * d.z;
}

} // namespace

double roundToTenth(double v) { return std::trunc(v * 10 + 0.5) * 0.1; }

void ViewCamera::ResetView() {
    const ViewState builtIn;
    m_view.eye = builtIn.eye;
    m_view.centre = builtIn.centre;
    m_view.zoom = builtIn.zoom;
}

// Eye and centre shift by the same amount, so viewing direction and distance stay the same.
void ViewCamera::MoveCamera(float dx, float dy, float dz) {
    const dVektorTAG d{dx, dy, dz};
    addShare(m_view.eye, d, 1);
    addShare(m_view.centre, d, 1);
}

// f is a relative change: at zoom 2, an f of 0.1 gives 2.2 and -0.1 gives 1.8, held within the
// zoom limits.
void ViewCamera::ZoomCamera(float f) {
    m_view.zoom =
        std::clamp(m_view.zoom + f * m_view.zoom, viewlimits::minZoom, viewlimits::maxZoom);
}

void ViewCamera::FocusPoint(double x, double y, double z, float zoom) {
    const dVektorTAG centre{roundToTenth(x), roundToTenth(y), roundToTenth(z)};
    const dVektorTAG offset = diff(m_view.eye, m_view.centre);
    const dVektorTAG eye{centre.x + offset.x, centre.y + offset.y, centre.z + offset.z};
    goTo(eye, centre, zoom);
}

void ViewCamera::goTo(const dVektorTAG& eye, const dVektorTAG& centre, double zoom) {
    if (m_view.softmove) {
        SoftMoveStep(true, static_cast<float>(zoom), centre, eye);
        return;
    }
    // Ends a soft move still under way, whose next step would otherwise pull the camera off this
    // pose.
    m_state = 0;
    m_view.eye = eye;
    m_view.centre = centre;
    m_view.zoom = zoom;
}

void ViewCamera::moveByShare() {
    addShare(m_view.eye, m_diffEye, stepShare);
    addShare(m_view.centre, m_diffCentre, stepShare);
    m_view.zoom += stepShare * m_diffZoom;
}

// The starting call leaves the tick count at 1. Ticks 1 to 20 move, 21 only changes phase, 22 to
// 40 move and 41 changes phase again: 39 moves of 0.025, or 97.5 % of the way. The next call
// covers the rest.
void ViewCamera::SoftMoveStep(bool start, float zoom, const dVektorTAG& centre,
                              const dVektorTAG& eye) {
    if (start)
        m_state = 0;
    switch (m_state) {
    case 0:
        m_targetEye = eye;
        m_targetCentre = centre;
        m_targetZoom = zoom;
        // Measured from the present pose, so a move started during another one continues from
        // where the camera is.
        m_diffEye = diff(eye, m_view.eye);
        m_diffCentre = diff(centre, m_view.centre);
        m_diffZoom = static_cast<float>(zoom - m_view.zoom);
        m_ticks = 0;
        m_state = 1;
        break;
    case 1:
        if (m_ticks > firstPhaseTicks)
            m_state = 2;
        else
            moveByShare();
        break;
    case 2:
        if (m_ticks > secondPhaseTicks)
            m_state = 3;
        else
            moveByShare();
        break;
    default:
        // Setting the target itself closes the remaining gap and removes the rounding error of the
        // added shares.
        m_view.eye = m_targetEye;
        m_view.centre = m_targetCentre;
        m_view.zoom = m_targetZoom;
        m_state = 0;
        break;
    }
    ++m_ticks;
}
