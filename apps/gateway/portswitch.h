#pragma once

#include "apps/gateway/portindex.h"

// Opens and closes the gateway's lines. The watchdog and the send path switch lines only
// through this, so that they run against real ports in the program and against pseudo-terminals
// or plain fakes in tests.
class PortSwitch {
  public:
    virtual ~PortSwitch() = default;

    // False when the line could not be opened; it stays closed then.
    virtual bool openport(PortIndex port) = 0;
    virtual bool isportopen(PortIndex port) const = 0;
    // Nothing happens to a line that is not open.
    virtual void closeport(PortIndex port) = 0;
};
