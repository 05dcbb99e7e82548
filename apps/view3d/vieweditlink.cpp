/*
 * Exchanges the selected device and its 3D data with the setup editor through two files.
 * updateEditMode() switches the link on and off, run() limits the rate, and tick() first takes in
 * the editor's record and then reports the selection. The selected id is a reference to the
 * caller's variable, so a record from the editor changes the selection there too.
 */
#include "apps/view3d/vieweditlink.h"

#include "apps/view3d/pickdevice.h"
#include "shared/link/gfxeditfiles.h"

#include <cstring>

namespace {

constexpr uint8_t fromEditor = 0;
constexpr uint8_t toEditor = 1;

} // namespace

ViewEditLink::ViewEditLink(const DeviceTable& table, GfxEditFiles* files, uint16_t& selectedId,
                           std::function<bool()> editorPresent, std::function<void()> render)
    : m_table(table), m_files(files), m_selected(selectedId),
      m_editorPresent(std::move(editorPresent)), m_render(std::move(render)) {}

void ViewEditLink::updateEditMode(Milliseconds now) {
    const bool on = m_editorPresent();
    // On entering edit mode the first tick waits one full interval.
    if (on && !m_editmode)
        m_due = now + interval;
    if (on == m_editmode)
        return;
    m_editmode = on;
    m_table.forEach([on](uint16_t, TZVGfx300Device& d) { d.seteditmode(on); }, false);
}

void ViewEditLink::run(Milliseconds now) {
    if (!m_editmode || now < m_due)
        return;
    // Counted from now and not from the missed due time, so a late call is followed by no burst of
    // ticks.
    m_due = now + interval;
    tick();
}

void ViewEditLink::tick() {
    if (!m_files)
        return;
    gfxdata gfx{};
    uint16_t id = 0;
    uint8_t waypoint = 0;
    if (m_files->readgfxedit(gfx, id, fromEditor, waypoint) == ZvResult::Done &&
        (std::memcmp(&gfx, &m_lastGfx, sizeof gfx) != 0 || id != m_lastId ||
         waypoint != m_lastWaypoint)) {
        // An id that is not ready in the table changes neither a device nor the selection, yet the
        // record is remembered below and so is not tried again until it differs.
        if (TZVGfx300Device* d = m_table.ready(id)) {
            d->setlastwp(waypoint);
            d->setgfx(gfx);
            m_selected = id;
        }
        m_render();
        m_lastGfx = gfx;
        m_lastId = id;
        m_lastWaypoint = waypoint;
    }
    // An id just taken from the editor also differs from the last one written, so it is written
    // back as confirmation.
    if (m_selected == m_lastWritten)
        return;
    if (m_files->writegfxedit(m_lastGfx, m_selected, toEditor, m_lastWaypoint) == ZvResult::Done)
        m_lastWritten = m_selected;
    // Kept apart from the written id: while a failing write is retried at each tick, the marking
    // and redraw happen only once.
    if (m_selected != m_lastMarked) {
        selectOnly(m_table, m_selected);
        m_lastMarked = m_selected;
        m_render();
    }
}
