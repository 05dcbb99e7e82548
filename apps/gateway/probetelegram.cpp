/*
 * Builds the watchdog's probe from the constants in its header.
 */
#include "apps/gateway/probetelegram.h"

canmsg20 probetelegram(uint8_t zone) {
    constexpr uint8_t pcSide = 255;
    return maketelegram(zone, pcSide, 0, probeCommand, {probeData});
}
