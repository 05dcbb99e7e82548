#pragma once

#include "shared/serial/commproperties.h"

#include <chrono>

#include <termios.h>

// Writes the line of `properties` into `settings`: speed, frame, flow control and raw 8-bit
// transfer (no echo, no line editing, no CR/LF translation, no signals from characters). What
// the properties do not speak of keeps the value the device had. False when the line cannot be
// had this way: an unknown baud rate, 4 data bits, 1.5 stop bits with more than 5 data bits,
// or mark/space parity or CTS flow control on a system without them.
bool applyLineSettings(termios& settings, const CommProperties& properties);

// True when `actual`, read back from the device, holds everything applyLineSettings wrote into
// `wanted`. A driver may accept a setting call and quietly keep part of its old line.
bool lineSettingsTaken(const termios& actual, const termios& wanted);

// How long `bytes` characters need on the wire with the line of `properties`, rounded up.
std::chrono::milliseconds lineTime(const CommProperties& properties, int bytes);
