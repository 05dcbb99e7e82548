#pragma once

#include <chrono>
#include <cstdint>

// A run of failures of one kind (writes to a full disk, telegrams a line refuses) told in the
// log without flooding it: the first failure of a run at once, then at most once a minute how
// many came since, and the end of the run with how long it lasted. The caller logs the lines;
// this only decides when, so that it runs on any clock a test moves.
class FailureRun {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::minutes countEvery{1};

    // A failure at `now`. True when a line is due: the first of a run, or the first a minute or
    // more after the last line; unlogged() then counts the failures that line stands for.
    bool fail(Clock::time_point now);
    // A success at `now`. True when it ends a run, to be logged with lasted().
    bool succeed(Clock::time_point now);

    bool failing() const { return m_failing; }
    // Failures since the last line logged, the one that made it due included.
    uint64_t unlogged() const { return m_unlogged; }
    // Failures of the current run, or of the last one once it ended.
    uint64_t failures() const { return m_failures; }
    // From the first failure of the run to now, or to its end once it ended.
    Clock::duration lasted(Clock::time_point now) const;

  private:
    bool m_failing = false;
    uint64_t m_failures = 0;
    uint64_t m_unlogged = 0;
    uint64_t m_sinceLogged = 0;
    Clock::time_point m_first{};
    Clock::time_point m_lastLogged{};
    Clock::time_point m_end{};
};
