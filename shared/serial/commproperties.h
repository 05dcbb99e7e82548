#pragma once

#include <QByteArray>

#include <cstdint>

// The ordinals are the device codes: byte size = TDataBits ordinal + 4.
enum class TParity : uint8_t { no_parity, odd_parity, even_parity, mark_parity, space_parity };
enum class TDataBits : uint8_t { databits4, databits5, databits6, databits7, databits8 };
enum class TStopBits : uint8_t { stop1, stop1x5, stop2 };

// What a serial-port component is told about its line, with the values a new component has.
// The component reads them at OpenConnection and SetConnection; changing one while the port
// is open does nothing until then. Some of them have no counterpart in a POSIX terminal and
// are only kept, so that a caller reads back what it wrote: they are marked "kept only".
struct CommProperties {
    QByteArray Port; // device path, e.g. "/dev/ttyS0"
    int32_t BaudRate = 9600;
    TParity Parity = TParity::no_parity;
    TDataBits DataBits = TDataBits::databits8;
    TStopBits StopBits = TStopBits::stop1;
    int32_t MaxReadLength = 8192;   // most bytes one GetText returns
    int32_t InputQueueSize = 1024;  // kept only: the kernel sizes its own queues
    int32_t OutputQueueSize = 1024; // kept only
    int XOnLimit = 150;             // kept only: the line discipline has fixed thresholds
    int XOffLimit = 150;            // kept only
    bool CTSFlowCtl = false;        // RTS/CTS handshake in both directions
    // Kept only: Linux has no DSR/DTR handshake on its serial driver, so a port set for it
    // runs with no hardware flow control at all; XON/XOFF still holds the line.
    bool DSRFlowCtl = false;
    bool EnableParity = true;  // check the parity of received bytes when the line has one
    bool DSRSensitive = false; // kept only
    bool TXResume = false;     // kept only
    bool XOuputFlowCtl = true; // we stop sending on XOFF from the far end
    bool XInputFlowCtl = true; // we send XOFF when our receive queue fills
    // Kept only: the line discipline hands on a byte with a parity or framing error as NUL,
    // whatever is set here.
    bool ErrorReplace = true;
    bool DiscardNULL = false; // drop NUL bytes from what ReadComm returns
    bool AbortOnError = true; // kept only: errors never hold up later reads here
    char ErrorChar = '~';     // kept only, as on every port: the device has its own
    char XOnChar = 17;
    char XOffChar = 19;
    // Kept only: every read takes what is queued at once, and every write runs against the
    // component's own deadline (see TZComm::WriteComm).
    uint32_t TimeoutReadInterval = 65535;
    uint32_t TimeoutReadMultiplier = 1;
    uint32_t TimeoutReadConstant = 5000;
    uint32_t TimeoutWriteMultiplier = 1;
    uint32_t TimeoutWriteConstant = 5000;
};
