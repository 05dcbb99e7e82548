#pragma once

#include "apps/gateway/controlfile.h"
#include "apps/gateway/tickclock.h"
#include "shared/link/mainprogramwatch.h"

#include <chrono>
#include <cstdint>

// What one control tick asks the program to do.
struct ControlAction {
    bool showFront = false; // the main program asked for the front window
    // The main program asked the gateway to end, or is gone: save the placements, close the
    // lines and end. Otherwise the program polls its lines, which picks up text whose notice was
    // missed.
    bool end = false;
    // Time since the previous tick, for the message rates; zero at the first tick.
    std::chrono::steady_clock::duration sinceLast{};
};

// The 500-ms control tick: the requests of the control file and the presence of the main
// program, which counts as gone at the fifth miss in a row (2.5 s). The program's timer calls
// tick(); tests call it with a clock of their own.
class ControlTick {
  public:
    static constexpr std::chrono::milliseconds interval{500};

    // Both must outlive the tick.
    ControlTick(ControlFile& file, MainProgramWatch& mainProgram, TickClock clock);

    ControlAction tick();

  private:
    ControlFile& m_file;
    MainProgramWatch& m_mainProgram;
    TickClock m_clock;
    bool m_ticked = false;
    std::chrono::steady_clock::time_point m_last{};
};

// Lines per second from the count of lines logged over `elapsed`; the count starts again at 0.
// Zero when no time has passed; a rate beyond 65535 shows as 65535.
uint16_t msgrate(uint32_t& counter, std::chrono::steady_clock::duration elapsed);
