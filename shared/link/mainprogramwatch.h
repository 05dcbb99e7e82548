#pragma once

#include <QString>

#include <functional>

// Ends a program once the main program is gone. The program probes at each of its own ticks,
// at its own rate; four misses in a row are tolerated, so a probe that fails once (a network
// share that does not answer in time) closes nothing, and the fifth miss in a row means the
// main program is gone. One sighting starts the count over.
class MainProgramWatch {
  public:
    static constexpr int missesAllowed = 4;

    // True while the main program's front-end bar exists.
    using Probe = std::function<bool()>;

    // Probes the presence of the main program in the local data directory; with no local data
    // directory the main program is never seen.
    explicit MainProgramWatch(const QString& localdir);
    explicit MainProgramWatch(Probe probe);

    // One probe: true once the main program counts as gone, and from then on while it stays
    // away.
    bool gone();
    // Misses in a row so far.
    int misses() const { return m_misses; }

  private:
    Probe m_probe;
    int m_misses = 0;
};
