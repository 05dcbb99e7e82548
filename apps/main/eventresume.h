#pragma once

#include "shared/link/eventreader.h"
#include "shared/model/event20.h"
#include "shared/model/zvdatetime.h"

#include <QString>

#include <optional>

// Where the event processing takes up the events after a start.

// Puts reader on the event at recno in the event file of the month of `time` when that event
// still carries `time` (the history's last transport names the event it came from this way).
// False when the file, the record or the time do not match, as after the event files were
// repaired or cleaned up.
bool standOnEvent(EventReader& reader, EventRecordNo recno, ZvDateTime time);

// Puts reader on the last good event at or before `time`, searching the month files from the
// month of `time` back; within a file the events lie in the order of their times. Nothing when
// every event is later than `time` (or there is none).
std::optional<event20> standOnLastEventAtOrBefore(EventReader& reader, const QString& eventFolder,
                                                  ZvDateTime time);
