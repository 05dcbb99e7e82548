#pragma once

#include "shared/model/canmsg20.h"

#include <cstdint>

// The telegram of one handset key: command 61 from the handset's address 255 to the central
// control (receiver 0) of the zone, one data byte with the key code, priority 5, a normal frame.
// Every other byte is 0, the time stamp included.
inline constexpr uint8_t handsetSender = 255;
inline constexpr uint8_t handsetReceiver = 0;
inline constexpr uint8_t handsetKeyCommand = 61;
inline constexpr uint8_t handsetKeyPriority = canKindNormal;

canmsg20 keytelegram(uint8_t zone, uint8_t code);
