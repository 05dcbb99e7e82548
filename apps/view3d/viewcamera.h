#pragma once

#include "apps/view3d/viewstate.h"

// The look-at camera of the view block: reset, move, zoom, focus on a point and the animated
// soft move. It only changes the numbers; the window redraws after each call and arms its 50 ms
// timer while softMoving() is true.
class ViewCamera {
  public:
    static constexpr int firstPhaseTicks = 20;
    static constexpr int secondPhaseTicks = 40;
    static constexpr double stepShare = 0.025;

    explicit ViewCamera(ViewState& view) : m_view(view) {}

    void ResetView();
    void MoveCamera(float dx, float dy, float dz);
    void ZoomCamera(float f);
    // Centres the camera on the point rounded to tenths, keeping the viewing offset; with
    // softmove on the way there is animated.
    void FocusPoint(double x, double y, double z, float zoom);
    // One animation step; with start false the other arguments are ignored.
    void SoftMoveStep(bool start, float zoom, const dVektorTAG& centre, const dVektorTAG& eye);
    // Moves to the pose at once, or animated when softmove is on.
    void goTo(const dVektorTAG& eye, const dVektorTAG& centre, double zoom);
    bool softMoving() const { return m_state != 0; }

  private:
    void moveByShare();

    ViewState& m_view;
    int m_state = 0;
    int m_ticks = 0;
    dVektorTAG m_targetEye;
    dVektorTAG m_targetCentre;
    float m_targetZoom = 1;
    dVektorTAG m_diffEye;
    dVektorTAG m_diffCentre;
    float m_diffZoom = 0;
};

// v x 10 + 0.5 truncated toward zero, in tenths: a negative value moves up to the next tenth.
double roundToTenth(double v);
