/*
 * Trades 3D data with the view through files, driven by two timers that run() fires with the time
 * it is given. The exchange tick writes the shown node and follows the id the view sends back; the
 * push tick walks the slots in use. Both write to the same side, so the push switches the exchange
 * off and on around its own writes.
 */
#include "apps/setuped/liveeditlink.h"

#include "apps/setuped/propertyedits.h"
#include "shared/link/devicetypes.h"
#include "shared/link/gfxeditfiles.h"

namespace {

constexpr uint8_t toView = 0;
constexpr uint8_t fromView = 1;

} // namespace

LiveEditLink::LiveEditLink(const DeviceTree& tree, const PropertyEdits& edits, GfxEditFiles* files,
                           std::function<void(uint16_t)> select)
    : m_tree(tree), m_edits(edits), m_files(files), m_select(std::move(select)) {}

bool LiveEditLink::Timer::fire(Milliseconds now) {
    if (!on || now < due)
        return false;
    // A late tick does not fire twice: the next one is due an interval after it.
    due = now + interval;
    return true;
}

void LiveEditLink::start(Milliseconds now) {
    m_now = now;
    m_exchange.start(now);
}

void LiveEditLink::stop() {
    // Clearing m_cycleactive makes a later push begin at slot 0 again.
    m_exchange.on = false;
    m_push.on = false;
    m_cycleactive = false;
}

void LiveEditLink::startpush(Milliseconds now) {
    m_now = now;
    // A push already under way keeps its cursor and its due time.
    if (!m_push.on)
        m_push.start(now);
}

void LiveEditLink::run(Milliseconds now) {
    m_now = now;
    // The exchange has to fire first: during a push both fall due together, and an odd push tick
    // would switch it off before it had run.
    if (m_exchange.fire(now))
        exchangetick();
    if (m_push.fire(now))
        pushtick();
}

void LiveEditLink::exchangetick() {
    const zvdevice& shown = m_edits.device().record;
    // A central control has no 3D record of its own in the view: the file keeps what it holds.
    if (!m_files)
        return;
    if (m_edits.current() && shown.typ != devicetypes::centralControl) {
        const gfxdata gfx = m_tree.getgfx(shown.typ, DeviceTree::gfxindex(m_edits.device()));
        m_files->writegfxedit(gfx, m_edits.viewid(), toView,
                              static_cast<uint8_t>(m_edits.selectedwaypoint()));
    }
    if (!m_viewpresent)
        return;
    gfxdata dropped{};
    uint16_t id = 0;
    uint8_t waypoint = 0;
    if (m_files->readgfxedit(dropped, id, fromView, waypoint) != ZvResult::Done)
        return;
    if (id == shown.devnr) {
        m_follow = 0;
    } else {
        // With another id X, the first tick counts to 1 and is reset below because m_lastid
        // differs; the next six count 1 to 6, and 6 exceeds followTicks.
        ++m_follow;
        if (m_follow > followTicks)
            m_select(id);
    }
    if (id != m_lastid)
        m_follow = 0;
    m_lastid = id;
}

void LiveEditLink::pushtick() {
    if (!m_viewpresent)
        return;
    if (!m_cycleactive) {
        m_cycleactive = true;
        m_cursor = 0;
    }
    if (!m_oddtick) {
        if (!m_exchange.on)
            m_exchange.start(m_now);
    } else {
        m_exchange.on = false;
        // Slots not in use cost no tick, and at most one node goes out per odd tick.
        while (m_cursor < slotCount && !m_tree.getdevice(m_cursor).extras.inuse)
            ++m_cursor;
        if (m_cursor < slotCount) {
            const CachedDevice slot = m_tree.getdevice(m_cursor);
            const gfxdata gfx = m_tree.getgfx(slot.record.typ, DeviceTree::gfxindex(slot));
            if (m_files)
                m_files->writegfxedit(gfx, slot.record.devnr, toView,
                                      static_cast<uint8_t>(m_edits.selectedwaypoint()));
            ++m_cursor;
        } else {
            m_push.on = false;
            m_exchange.start(m_now);
            m_cycleactive = false;
        }
    }
    m_oddtick = !m_oddtick;
}
