#pragma once

#include "apps/setuped/devicetree.h"

#include <chrono>
#include <cstdint>
#include <functional>

class GfxEditFiles;
class PropertyEdits;

// The setup editor's side of the live edit link with the 3D view. The exchange (every 100 ms)
// writes the shown node's 3D data with its id and the selected waypoint to "gfxedit0.zvw" and,
// while the view runs, follows the device selected there through "gfxedit1.zvw" once the same
// other id was read on seven ticks in a row. The push cycle (every 100 ms once started, waiting
// while the view is absent) offers every node in use to the view, one every second tick, and
// lets the exchange run in between.
//
// The exchange only moves files: the records come from the tree's cache, where the form's edits
// already are, and nothing is written back into the tree. The link keeps no clock of its own:
// run() takes the time and fires what is due, so tests drive it with a clock of their own.
class LiveEditLink {
  public:
    using Milliseconds = std::chrono::milliseconds;
    static constexpr Milliseconds interval{100};
    // More ticks in a row than this with the same other id make the editor follow the view.
    static constexpr int followTicks = 5;

    // select: show the node with the id in the tree (the tree editor's selectdevice).
    // Without files (no local data directory yet) the ticks run and exchange nothing.
    LiveEditLink(const DeviceTree& tree, const PropertyEdits& edits, GfxEditFiles* files,
                 std::function<void(uint16_t)> select);
    void setfiles(GfxEditFiles* files) { m_files = files; }

    void setgfxview(bool present) { m_viewpresent = present; }
    bool gfxview() const { return m_viewpresent; }

    // The exchange runs from the form's showing to its closing.
    void start(Milliseconds now);
    void stop();
    // The colour changed: offer every node again.
    void startpush(Milliseconds now);

    // Fires the ticks that are due at `now`.
    void run(Milliseconds now);

    bool exchanging() const { return m_exchange.on; }
    bool pushing() const { return m_push.on; }

    // One tick of each, as run() fires them.
    void exchangetick();
    void pushtick();

  private:
    struct Timer {
        bool on = false;
        Milliseconds due{};
        void start(Milliseconds now) {
            on = true;
            due = now + interval;
        }
        bool fire(Milliseconds now);
    };

    const DeviceTree& m_tree;
    const PropertyEdits& m_edits;
    GfxEditFiles* m_files;
    std::function<void(uint16_t)> m_select;
    bool m_viewpresent = false;
    uint8_t m_follow = 0;
    uint16_t m_lastid = 0;
    bool m_cycleactive = false;
    bool m_oddtick = false;
    int m_cursor = 0;
    Milliseconds m_now{};
    Timer m_exchange;
    Timer m_push;
};
