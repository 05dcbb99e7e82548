#pragma once

#include <cstdint>

// The numbers a serial port's callers compare: call results, line-error flags, purge requests
// and line-control functions. The values are the ones plant software has always exchanged for
// them, so handlers written against the old numbers keep working.
namespace comm {

// OpenConnection, CloseConnection, ReadComm's "nothing", WriteComm and WriteCommByte.
inline constexpr int Failed = 0;
inline constexpr int Succeeded = 1;

// Line errors, as reported to errorOccurred and by GetTransmissionStatus; several may be set.
enum LineError : uint32_t {
    ReceiveOverflow = 0x0001, // the receive queue was full and bytes were lost
    Overrun = 0x0002,         // the UART lost a byte before it could be taken
    ParityError = 0x0004,
    FrameError = 0x0008,
    BreakReceived = 0x0010,
};

// PurgeCommPort flags; the abort flags only matter where I/O can still be pending.
enum Purge : uint32_t {
    PurgeTxAbort = 0x0001,
    PurgeRxAbort = 0x0002,
    PurgeTxClear = 0x0004,
    PurgeRxClear = 0x0008,
};

// EscapeComm functions.
enum Escape : uint32_t {
    SetXOff = 1, // act as if XOFF had been received: hold our output
    SetXOn = 2,  // act as if XON had been received: release our output
    SetRts = 3,
    ClearRts = 4,
    SetDtr = 5,
    ClearDtr = 6,
    SetBreak = 8,
    ClearBreak = 9,
};

} // namespace comm
