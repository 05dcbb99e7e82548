#pragma once

#include "shared/model/transport.h"

#include <array>
#include <cstdint>

// The transports the event processing follows while they run: 2000 slots of whole records, each
// the latest state of its transport as written to the history. A slot is in use while bit 15
// (open) of its flags word is set. Scans stop after the highest slot in use, so a plant with a
// few transports running never walks the whole table. In memory only: rebuilt at every start.
class OpenTransports {
  public:
    static constexpr int slotCount = 2000;

    // Takes a copy of t into the first free slot, with the flags word set to open alone. False
    // when all slots are in use: the transport is then not followed.
    bool add(const transport& t);
    // Frees a slot in use (its flags word becomes 0).
    void release(int slot);

    bool inUse(int slot) const { return (m_slots[slot].flags & transportFlagOpen) != 0; }
    transport& at(int slot) { return m_slots[slot]; }
    const transport& at(int slot) const { return m_slots[slot]; }
    // One past the highest slot in use; every scan stops here.
    int end() const { return m_end; }
    int used() const { return m_used; }
    // A slot in use holds a transport of tan.
    bool holdsTan(uint32_t tan) const;

    // Calls f(slot) for every slot in use, in slot order; f may release the slot.
    template <typename F> void forEachInUse(F&& f) {
        for (int slot = 0; slot < m_end; ++slot)
            if (inUse(slot))
                f(slot);
    }

  private:
    std::array<transport, slotCount> m_slots{};
    int m_end = 0;
    int m_used = 0;
};
