#pragma once

#include "shared/link/linklogreader.h"
#include "shared/model/blockrecord.h"
#include "shared/model/event20.h"
#include "shared/model/zvdatetime.h"
#include "shared/plant/logoffset.h"

#include <QString>

#include <cstdint>
#include <mutex>

// Reads a block that a central control sent back out of the message log, given the event the
// block watch wrote for it. The search owns its log reader (with the plant link's rules), so it
// moves no other reader's position; calls are serialised by its own lock and may come from any
// thread. It never waits for the log: it reads what is there and answers at once.
class BlockSearch {
  public:
    // The shared data folder, with or without a trailing separator.
    explicit BlockSearch(const QString& dbdir);

    // kind: block kind code; address: zone << 8 | the device that sent the block; eventtime and
    // replyoffset: time and source of the block event (the completing reply); starttime: any time
    // of the hour of the start telegram; startoffset: the start telegram's offset in that hour's
    // file.
    //
    // The result carries kind, zone and length from the start telegram (address stays 0) and the
    // data bytes in order, and is valid only when the start is where the event says and the end
    // telegram, found before the log moved past the completion, completes the block by the rules
    // the gateway confirms blocks with (blocktransfer::BlockAssembly): data telegrams to all
    // devices, at most 255 announced bytes, all of them there and summing to the end's checksum.
    // Bytes past the announced number are not part of the block (they are not kept and not
    // summed), and every byte of data past length is 0. A log record that cannot be read (a
    // damaged or torn record, the end of the log) ends the search as not valid. Every block that
    // is not valid is reported in the log category "zelva.plant" with its number and why.
    blockrecord searchevent(uint8_t kind, uint16_t address, ZvDateTime eventtime,
                            LogOffset replyoffset, ZvDateTime starttime, LogOffset startoffset);
    // The same for a block event as the event files hold it. Not valid for an event that is no
    // block event, or that does not tell the block's kind (type 15).
    blockrecord searchevent(const event20& event);

  private:
    std::mutex m_mutex;
    LinkLogReader m_log;
};
