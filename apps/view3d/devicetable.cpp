/*
 * Owns the renderer objects in one slot per possible id.
 */
#include "apps/view3d/devicetable.h"

// All 65536 slots exist from the start, so a uint16_t id always indexes within the vector.
DeviceTable::DeviceTable() : m_devices(size) {}

DeviceTable::~DeviceTable() = default;

TZVGfx300Device* DeviceTable::ready(uint16_t id) const {
    TZVGfx300Device* d = m_devices[id].get();
    return d && d->initialised() ? d : nullptr;
}

TZVGfx300Device& DeviceTable::ensure(uint16_t id, GlSink& gl, const QString& dbdir) {
    auto& slot = m_devices[id];
    if (!slot) {
        slot = std::make_unique<TZVGfx300Device>(gl);
        slot->setdbdir(dbdir);
        // Placeholders are counted as well, not just initialised devices.
        ++m_count;
    }
    return *slot;
}

void DeviceTable::clear() {
    for (auto& d : m_devices)
        d.reset();
    m_count = 0;
}
