#pragma once

#include "apps/gateway/gatewayclock.h"
#include "apps/gateway/replysender.h"
#include "apps/gateway/tanmanager.h"
#include "shared/link/properties.h"
#include "shared/model/blockassembly.h"
#include "shared/model/canmsg20.h"

#include <array>
#include <cstdint>

// What the gateway answers itself, at once, without waiting for the main program: it
// acknowledges the blocks that central controls send to the PC, answers command 164, hands
// transport numbers to the number manager and clock requests to the plant clock. The receive path
// offers it every record whose command it has not yet declined, before the record is logged.
class TBlockTrans {
  public:
    TBlockTrans(ReplySender& sender, TTANManager& tans, GatewayClock& clock);

    // Takes the settings, clears the block table and the line map, and passes the settings on to
    // the plant clock.
    void loadsettings(const properties& settings, RepZoneLookup repzone);
    // True when the command is handled here (keep offering it), false when it never is. A data
    // telegram of an open block gets the block's zone in byte 4, so that the log shows it there.
    // A block is confirmed only when it is whole by the rules the main program reads it back
    // with; every other end is answered as faulty and reported, and the central control sends
    // the block again.
    bool checkmessage(canmsg20& record, uint8_t portZone);

  private:
    struct Block {
        blocktransfer::BlockAssembly assembly;
        bool open = false;
    };

    void answer164(const canmsg20& record);
    void blockStart(const canmsg20& record, uint8_t portZone);
    void blockData(canmsg20& record);
    void blockEnd(const canmsg20& record);

    ReplySender& m_sender;
    TTANManager& m_tans;
    GatewayClock& m_clock;
    bool m_firstMessage = true;
    std::array<Block, properties::tableSize> m_blocks{};
    // Per port zone, the zone of the block last started on that line: data telegrams to all
    // devices carry no zone and arrive with the port zone.
    std::array<uint8_t, properties::tableSize> m_lineBlockZone{};
};
