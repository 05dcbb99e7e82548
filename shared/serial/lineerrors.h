#pragma once

#include <cstdint>

// The line errors of one open port that no caller has been told of yet, as comm::LineError
// flags. They come from the driver's error counters where it keeps them (a UART does, a
// pseudo-terminal does not) and from inject(), which stands in for a faulty line in tests.
class LineErrors {
  public:
    // A new connection starts without errors: takes the driver's counters as they are now.
    void reset(int port);
    void inject(uint32_t errors);
    // What is pending, handed over once.
    uint32_t take(int port);

  private:
    struct Counts {
        int frame = 0;
        int overrun = 0;
        int parity = 0;
        int brk = 0;
        int bufferOverrun = 0;
    };
    static bool readCounts(int port, Counts& counts);
    void collect(int port);

    bool m_counting = false;
    Counts m_seen;
    uint32_t m_pending = 0;
};
