#pragma once

#include "shared/model/canmsg20.h"
#include "shared/model/resultcodes.h"
#include "shared/model/transport.h"

#include <optional>

class SendQueue;

// The telegrams of the three row buttons.
// Column 22: the central control repeats the transport (command 29 with the TAN).
canmsg20 repeattelegram(const transport& record);
// Column 23: clears the job slot of the sending station (command 70); nothing for an arrived
// transport.
std::optional<canmsg20> canceltelegram(const transport& record);
// Column 24: the PC message that asks the main program to confirm the transport; nothing when
// the row copy is confirmed already. Marks the row copy confirmed, so the row renders again at
// the next pull.
std::optional<canmsg20> confirmtelegram(transport& rowcopy);

// Puts the telegram into the send file at once. A telegram that cannot be written is dropped,
// never sent later when the operator no longer expects it.
ZvResult sendrowcommand(SendQueue& queue, canmsg20 telegram);
