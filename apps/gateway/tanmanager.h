#pragma once

#include "apps/gateway/replysender.h"
#include "shared/link/properties.h"
#include "shared/model/canmsg20.h"

#include <array>
#include <cstdint>

class TransportAccess;

// The highest transport number known per zone, so that a central control that restarts goes on
// above the numbers already used. Built from the transport history at start, raised by the plant's
// telegrams, and sent to the plant when the settings ask for it. Only the entries of
// representative zones are used: zones that share a line share their numbers.
class TTANManager {
  public:
    static constexpr uint32_t numberMask = 0x00FFFFFF;

    explicit TTANManager(ReplySender& sender) : m_sender(sender) {}

    // Takes the settings and rebuilds the table from the history, read from its first record
    // until a read gives anything but Done (a missing or unreadable history leaves the table
    // empty or partly filled).
    void loadtans(const properties& settings, TransportAccess& history, RepZoneLookup repzone);
    // Learns the number that a command 16, 21 or 151 carries; other commands, telegrams too short
    // for their number and damaged lines change nothing.
    void raisetan(const canmsg20& record);
    // With setTAN on, one number telegram per representative zone with a known number.
    void sendtans();

    uint32_t number(uint8_t zone) const { return m_numbers[zone]; }

  private:
    void raise(uint8_t zone, uint32_t number);

    ReplySender& m_sender;
    RepZoneLookup m_repzone;
    bool m_setTAN = false;
    std::array<uint32_t, properties::tableSize> m_numbers{};
};
