/*
 * Translates CommProperties into a termios structure, checks a structure against the wanted one,
 * and works out how long bytes take on the wire. Unsupported values are refused before the
 * structure is touched, and nothing here calls the device. Setting and checking share the same
 * flag masks, so a flag added to a mask is both cleared beforehand and compared afterwards.
 */
#include "shared/serial/linesettings.h"

#include <optional>

namespace {

#ifdef CMSPAR
// Zero where the platform lacks the flag: the masks then gain nothing, and parityCode() refuses
// mark and space.
constexpr tcflag_t stickParity = CMSPAR;
#else
constexpr tcflag_t stickParity = 0;
#endif

#ifdef CRTSCTS
constexpr tcflag_t rtsCts = CRTSCTS;
#else
constexpr tcflag_t rtsCts = 0;
#endif

constexpr tcflag_t frameFlags = CSIZE | PARENB | PARODD | CSTOPB | stickParity | rtsCts;
constexpr tcflag_t inputFlags = IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR |
                                ICRNL | IXON | IXOFF | IXANY;
constexpr tcflag_t localFlags = ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN;

// Exact matches only: a rate outside the table, such as 14400, is refused rather than rounded to a
// neighbour.
std::optional<speed_t> speedCode(int32_t baud) {
    struct Speed {
        int32_t baud;
        speed_t code;
    };
    static constexpr Speed speeds[] = {
        {50, B50},         {75, B75},         {110, B110},       {134, B134},     {150, B150},
        {200, B200},       {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
        {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
        {57600, B57600},   {115200, B115200}, {230400, B230400},
#ifdef B460800
        {460800, B460800},
#endif
#ifdef B921600
        {921600, B921600},
#endif
    };
    for (const Speed& speed : speeds)
        if (speed.baud == baud)
            return speed.code;
    return std::nullopt;
}

std::optional<tcflag_t> sizeCode(TDataBits bits) {
    switch (bits) {
    case TDataBits::databits5:
        return CS5;
    case TDataBits::databits6:
        return CS6;
    case TDataBits::databits7:
        return CS7;
    case TDataBits::databits8:
        return CS8;
    // termios has no four-bit character size, so this one ends in a refusal.
    case TDataBits::databits4:
        break;
    }
    return std::nullopt;
}

std::optional<tcflag_t> parityCode(TParity parity) {
    switch (parity) {
    case TParity::no_parity:
        return 0;
    case TParity::odd_parity:
        return PARENB | PARODD;
    case TParity::even_parity:
        return PARENB;
    case TParity::mark_parity:
        // With the stick flag, PARODD selects mark and its absence space. Without the flag the
        // same bits would mean plain odd or even parity, hence the refusal.
        if (stickParity != 0)
            return PARENB | stickParity | PARODD;
        break;
    case TParity::space_parity:
        if (stickParity != 0)
            return PARENB | stickParity;
        break;
    }
    return std::nullopt;
}

} // namespace

bool applyLineSettings(termios& settings, const CommProperties& properties) {
    const auto speed = speedCode(properties.BaudRate);
    const auto size = sizeCode(properties.DataBits);
    const auto parity = parityCode(properties.Parity);
    if (!speed || !size || !parity)
        return false;
    // A UART sends 1.5 stop bits when asked for two with 5-bit characters; nothing else has them.
    if (properties.StopBits == TStopBits::stop1x5 && properties.DataBits != TDataBits::databits5)
        return false;
    // Refusing here keeps a port from running without the handshake its caller asked for.
    if (properties.CTSFlowCtl && rtsCts == 0)
        return false;

    // Character size is a multi-bit field, so old bits must go before new ones are ORed in. Bits
    // outside the mask keep their values.
    settings.c_cflag &= ~frameFlags;
    settings.c_cflag |= *size | *parity | CLOCAL | CREAD;
    // 1.5 stop bits get this far only with 5-bit characters, and share the flag with two.
    if (properties.StopBits != TStopBits::stop1)
        settings.c_cflag |= CSTOPB;
    if (properties.CTSFlowCtl)
        settings.c_cflag |= rtsCts;

    settings.c_iflag &= ~inputFlags;
    // INPCK governs checking of received bytes only; PARENB still adds parity to what is sent.
    if (properties.EnableParity && properties.Parity != TParity::no_parity)
        settings.c_iflag |= INPCK;
    if (properties.XOuputFlowCtl)
        settings.c_iflag |= IXON;
    if (properties.XInputFlowCtl)
        settings.c_iflag |= IXOFF;
    settings.c_oflag &= ~OPOST;
    // With ICANON left on, reads would wait for a line end instead of returning bytes as they
    // come.
    settings.c_lflag &= ~localFlags;

    // Poll and read report a port readable from its first queued byte on.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    settings.c_cc[VSTART] = static_cast<cc_t>(properties.XOnChar);
    settings.c_cc[VSTOP] = static_cast<cc_t>(properties.XOffChar);
    return cfsetispeed(&settings, *speed) == 0 && cfsetospeed(&settings, *speed) == 0;
}

// Needed because tcsetattr() reports success when it could make any of the changes, not all. Flags
// outside the masks may differ without failing the check.
bool lineSettingsTaken(const termios& actual, const termios& wanted) {
    const auto same = [](tcflag_t a, tcflag_t b, tcflag_t mask) {
        return (a & mask) == (b & mask);
    };
    return same(actual.c_cflag, wanted.c_cflag, frameFlags | CLOCAL | CREAD) &&
           same(actual.c_iflag, wanted.c_iflag, inputFlags) &&
           same(actual.c_oflag, wanted.c_oflag, OPOST) &&
           same(actual.c_lflag, wanted.c_lflag, localFlags) &&
           actual.c_cc[VMIN] == wanted.c_cc[VMIN] && actual.c_cc[VTIME] == wanted.c_cc[VTIME] &&
           actual.c_cc[VSTART] == wanted.c_cc[VSTART] && actual.c_cc[VSTOP] == wanted.c_cc[VSTOP] &&
           cfgetispeed(&actual) == cfgetispeed(&wanted) &&
           cfgetospeed(&actual) == cfgetospeed(&wanted);
}

// Rounds up to whole milliseconds: 10 bytes at 9600 baud with 8 data bits, no parity and one stop
// bit are 10 bits each, so 100000 / 9600 gives 11. The 64-bit bitsPerChar keeps the product from
// overflowing an int.
std::chrono::milliseconds lineTime(const CommProperties& properties, int bytes) {
    if (properties.BaudRate <= 0 || bytes <= 0)
        return std::chrono::milliseconds(0);
    // Start bit, data bits, parity bit, stop bits; 1.5 stop bits count as two.
    const int64_t bitsPerChar = 1 + (static_cast<int64_t>(properties.DataBits) + 4) +
                                (properties.Parity == TParity::no_parity ? 0 : 1) +
                                (properties.StopBits == TStopBits::stop1 ? 1 : 2);
    const int64_t bits = bitsPerChar * bytes * 1000;
    return std::chrono::milliseconds((bits + properties.BaudRate - 1) / properties.BaudRate);
}
