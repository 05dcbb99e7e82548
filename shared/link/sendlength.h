#pragma once

#include "shared/model/canmsg20.h"

#include <cstdint>

// The longest data length a telegram may carry on its way to the plant, by its line form: a normal
// line has room for 6 data bytes; an extended line for 7, for 9 when it is block data whose last
// byte stands in the command's place (kind 8), for 10 when it is block data to all devices (kind
// 9) or a PC message (kind 10).
constexpr uint8_t longestSendLength(const canmsg20& telegram) {
    if ((telegram.flags & canFlagExtended) == 0)
        return 6;
    switch (telegram.kind) {
    case canKindBlockDataWithReceiver:
        return 9;
    case canKindBlockDataToAll:
    case canKindPcMessage:
        return 10;
    default:
        return 7;
    }
}
