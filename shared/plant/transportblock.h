#pragma once

#include "shared/model/blockrecord.h"
#include "shared/model/transport.h"

// Turns a transport block of a central control (kinds "1", "2" and "3") into a history record:
// an all-zero transport with the fields of the report filled in. Bytes past the block's length
// count as 0. A start time whose BCD digits or date are not valid is 0, so that the caller falls
// back to the event's time. A block of any other kind gives an all-zero record. The block's valid
// flag is not looked at; the caller decides.
transport decodeblock(const blockrecord& block);
