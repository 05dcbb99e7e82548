#pragma once

#include "shared/model/canmsg20.h"
#include "shared/model/resultcodes.h"

#include <cstdint>
#include <functional>

// Where the gateway's own telegrams go: the program queues them in the send files with an
// immediate write, tests collect them.
using TelegramHook = std::function<ZvResult(canmsg20)>;

// The representative zone of a zone, from the port table; 0 for a zone without a port.
using RepZoneLookup = std::function<uint8_t(uint8_t zone)>;

// Hands the telegrams that the gateway answers the plant with to the hook, and counts and reports
// those that did not get through: a lost block reply makes a central control repeat its block, a
// lost clock or number telegram leaves the plant behind until the next one.
class ReplySender {
  public:
    explicit ReplySender(TelegramHook hook) : m_hook(std::move(hook)) {}

    bool send(const canmsg20& telegram);
    uint64_t failed() const { return m_failed; }

  private:
    TelegramHook m_hook;
    uint64_t m_failed = 0;
};
