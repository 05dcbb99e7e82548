#pragma once

#include "shared/model/transport.h"
#include "shared/model/zvdatetime.h"

#include <cstdint>
#include <functional>

// What the event processing hands to other parts of the main program: the arrival e-mail, the
// counter window and the customer module. The program wires them; every member may be left
// empty. They are called on the event processing's thread after the tick's history writes, so
// none of them runs while the history is locked.
struct EventScanHooks {
    // A completed transport that asked for an arrival e-mail (flag bit 2).
    std::function<void(const transport&)> QueueArrivalMail;
    // Counter telegram (command 140) with D0 = 0: the counter of a zone gets the values
    // D2 * 256 + D3 and D4 * 256 + D5.
    std::function<void(uint8_t zone, uint16_t a, uint16_t b)> SetCounter;
    // D0 = 1: the counter of a zone is reset at the event's time.
    std::function<void(uint8_t zone, ZvDateTime time)> ResetCounter;
    // D0 = 2: the counters' state D1 at the event's time.
    std::function<void(uint32_t state, ZvDateTime time)> LogCounterState;
    // A transport block "1" while the customer module (module switch 0) is on: the sample bottle
    // (the transport's field at offset 80) arrived at the event's time.
    std::function<void(uint16_t bottle, ZvDateTime time)> ReportSampleArrival;
    // The history's writes stopped landing (false) or land again (true); told at each change.
    std::function<void(bool writable)> HistoryWritable;
};
