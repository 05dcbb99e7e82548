#include "apps/gateway/controltick.h"

#include <algorithm>
#include <utility>

ControlTick::ControlTick(ControlFile& file, MainProgramWatch& mainProgram, TickClock clock)
    : m_file(file), m_mainProgram(mainProgram), m_clock(std::move(clock)) {}

ControlAction ControlTick::tick() {
    const ControlRequests requests = m_file.take();
    ControlAction action;
    // Probed at every tick, also one that ends for a close request, so the count of misses
    // always reflects consecutive ticks.
    const bool gone = m_mainProgram.gone();
    action.showFront = requests.popup;
    action.end = requests.close || gone;

    const auto now = m_clock();
    if (m_ticked)
        action.sinceLast = now - m_last;
    m_ticked = true;
    m_last = now;
    return action;
}

uint16_t msgrate(uint32_t& counter, std::chrono::steady_clock::duration elapsed) {
    const uint32_t count = std::exchange(counter, 0);
    if (elapsed <= std::chrono::steady_clock::duration::zero())
        return 0;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    return static_cast<uint16_t>(std::min(count / seconds, double(UINT16_MAX)));
}
