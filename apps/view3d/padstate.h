#pragma once

#include "apps/view3d/padzones.h"

// What the pad remembers between events: the lit zone, the action the repeat timer runs, the
// pair of opposite actions the wheel runs and the pair of the zone last pointed at.
class PadState {
  public:
    struct Press {
        int action = 0;
        bool repeat = false;
    };

    void reset(); // first activation
    // The mouse moved over the picture onto zone (0 none).
    void pointAt(int zone);
    // A button went down on zone; the action runs once and, when repeat, every 50 ms after.
    Press press(int zone, bool rightButton);
    // The action a wheel turn runs.
    int wheel(bool up);
    void enter() { m_hover.reset(); }
    void leave() { m_highlight = 0; }
    // Action 100: after a double click on the scene the wheel zooms.
    void wheelZooms();

    int highlight() const { return m_highlight; }
    int currentAction() const { return m_current; }
    pad::ActionPair wheelPair() const { return m_wheel; }
    std::optional<pad::ActionPair> hoverPair() const { return m_hover; }

  private:
    int m_highlight = 0;
    int m_current = 0;
    pad::ActionPair m_wheel{2, 5};
    std::optional<pad::ActionPair> m_hover;
};
