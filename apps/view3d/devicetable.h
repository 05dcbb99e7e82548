#pragma once

#include "shared/render3d/glsink.h"
#include "shared/render3d/zvgfx300device.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The renderer objects of the scene by device id (zone << 8 | address; a zone is its zone head
// at address 254). An object made as a placeholder for a device named only as another's
// predecessor stays uninitialised until its own section is read; such objects are skipped by
// every scan that reads or draws them.
class DeviceTable {
  public:
    static constexpr int size = 65536;

    DeviceTable();
    ~DeviceTable();

    TZVGfx300Device* at(uint16_t id) const { return m_devices[id].get(); }
    // The initialised object of id, or null.
    TZVGfx300Device* ready(uint16_t id) const;
    // The object of id, made with its status folder when absent.
    TZVGfx300Device& ensure(uint16_t id, GlSink& gl, const QString& dbdir);
    void clear();
    int count() const { return m_count; }

    // Calls f(id, device) for every object in ascending id order; readyOnly skips placeholders.
    template <typename F> void forEach(F f, bool readyOnly = true) const {
        for (int id = 0; id < size; ++id)
            if (TZVGfx300Device* d = m_devices[static_cast<size_t>(id)].get();
                d && (!readyOnly || d->initialised()))
                f(static_cast<uint16_t>(id), *d);
    }

  private:
    std::vector<std::unique_ptr<TZVGfx300Device>> m_devices;
    int m_count = 0;
};
