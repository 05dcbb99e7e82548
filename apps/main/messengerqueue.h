#pragma once

#include "shared/model/transport.h"

#include <array>
#include <cstdint>
#include <functional>

// The transports waiting for their arrival notifications. Each has three stages, one per user
// concerned (destination numbers at offsets 32, 36 and 40); a stage is done when its mail went
// out or was not wanted, and given up after ten attempts. Earlier transports go first, so one
// step makes at most one attempt.
class ArrivalQueue {
  public:
    static constexpr int slotCount = 256;
    static constexpr int attemptsPerStage = 10;

    // What one step did.
    enum class Step {
        Idle,    // nothing left to do
        Attempt, // a stage was tried (or counted done without a mail)
        GivenUp, // a stage used its last attempt without success
    };

    // Puts a copy into the lowest free slot; false when all slots are in use.
    bool offer(const transport& record);

    // One step: `send`(transport, stage) is true when the stage is done.
    Step step(const std::function<bool(const transport&, int stage)>& send);

    int count() const { return m_count; }

  private:
    struct Slot {
        transport record{};
        bool inUse = false;
        // Byte n counts the attempts of stage n and gets 10 added when the stage is done; 10
        // or more means finished.
        uint32_t stages = 0;
    };

    std::array<Slot, slotCount> m_slots{};
    int m_count = 0;
};
