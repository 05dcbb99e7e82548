#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// Ends the gateway when the main program is gone: its front-end bar "ZV20FrontEnd" is probed at
// every control tick, and more than four misses in a row (2.5 s at 500 ms) mean it has gone.
// One sighting resets the count, so a probe that fails once never ends the gateway.
class FrontEndWatch {
  public:
    static constexpr char16_t frontEndTitle[] = u"ZV20FrontEnd";
    static constexpr int missesAllowed = 4;

    // True while the main program's window exists.
    using Probe = std::function<bool()>;

    // Probes the presence lock of "ZV20FrontEnd" in the local data directory.
    explicit FrontEndWatch(const QString& localdir);
    explicit FrontEndWatch(Probe probe);

    // One tick: probes and returns true once the main program counts as gone.
    bool frontendgone();
    int misses() const { return m_misses; }

  private:
    Probe m_probe;
    int m_misses = 0;
};
