/*
 * Holds copies of transports in fixed slots and works through their notification stages, with at
 * most one send per step. offer fills a slot, and the owner then calls step until it returns Idle.
 * A slot is freed by the step that finds its three stages finished, which goes straight on to the
 * next slot.
 */
#include "apps/main/messengerqueue.h"

namespace {

constexpr int stageCount = 3;
constexpr uint32_t finished = ArrivalQueue::attemptsPerStage;

uint32_t stageByte(uint32_t word, int stage) { return (word >> (8 * stage)) & 0xFF; }

uint32_t withStageByte(uint32_t word, int stage, uint32_t value) {
    const int shift = 8 * stage;
    return (word & ~(0xFFu << shift)) | (value << shift);
}

// A later stage whose user is the same as the stage before it was notified there already.
bool sameUserAsBefore(const transport& record, int stage) {
    return stage > 0 && record.dest[1 + stage] == record.dest[stage];
}

} // namespace

bool ArrivalQueue::offer(const transport& record) {
    for (Slot& slot : m_slots) {
        if (slot.inUse)
            continue;
        slot.record = record;
        slot.inUse = true;
        slot.stages = 0;
        ++m_count;
        return true;
    }
    return false;
}

ArrivalQueue::Step
ArrivalQueue::step(const std::function<bool(const transport&, int stage)>& send) {
    for (Slot& slot : m_slots) {
        if (!slot.inUse)
            continue;
        for (int stage = 0; stage < stageCount; ++stage) {
            uint32_t attempts = stageByte(slot.stages, stage);
            if (attempts >= finished)
                continue;
            ++attempts;
            const bool done = sameUserAsBefore(slot.record, stage) || send(slot.record, stage);
            // Success on the third try stores 3 + 10 = 13 and ten failures store 10, so both read
            // as finished. The highest value, 20, fits its byte without spilling into the next
            // stage.
            if (done)
                attempts += finished;
            slot.stages = withStageByte(slot.stages, stage, attempts);
            return !done && attempts >= finished ? Step::GivenUp : Step::Attempt;
        }
        slot.inUse = false;
        --m_count;
    }
    return Step::Idle;
}
