#pragma once

#include "apps/view3d/devicetable.h"
#include "shared/model/gfxdata.h"

#include <chrono>
#include <cstdint>
#include <functional>

class GfxEditFiles;

// The 3D view's side of the live edit link with the setup editor. While the editor runs (its
// presence is probed each second), every 80 ms the record of "gfxedit0.zvw" is applied to its
// device when it differs from the one applied last (3D data, id or waypoint), and the view's
// selected device is written to "gfxedit1.zvw" when it changed. An id counts as written only
// when the write succeeded, so a selection is never lost to a missing or failing file.
//
// The link keeps no clock: run() takes the time and fires the tick when it is due, so tests
// drive it with a clock of their own.
class ViewEditLink {
  public:
    using Milliseconds = std::chrono::milliseconds;
    static constexpr Milliseconds interval{80};

    // editorPresent: whether the setup editor runs; render: redraw the scene.
    ViewEditLink(const DeviceTable& table, GfxEditFiles* files, uint16_t& selectedId,
                 std::function<bool()> editorPresent, std::function<void()> render);

    // The watchdog's second: edit mode follows the editor's presence.
    void updateEditMode(Milliseconds now);
    bool editmode() const { return m_editmode; }
    void run(Milliseconds now);
    // One tick, as run() fires it.
    void tick();

    uint16_t lastWritten() const { return m_lastWritten; }

  private:
    const DeviceTable& m_table;
    GfxEditFiles* m_files;
    uint16_t& m_selected;
    std::function<bool()> m_editorPresent;
    std::function<void()> m_render;
    bool m_editmode = false;
    Milliseconds m_due{};
    gfxdata m_lastGfx{};
    uint16_t m_lastId = 0;
    uint8_t m_lastWaypoint = 0;
    uint16_t m_lastWritten = 0;
    uint16_t m_lastMarked = 0;
};
