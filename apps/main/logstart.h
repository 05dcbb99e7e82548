#pragma once

#include "shared/link/eventreader.h"
#include "shared/model/canmsg20.h"
#include "shared/model/event20.h"
#include "shared/model/zvcan.h"
#include "shared/model/zvdatetime.h"

#include <QString>

#include <optional>

// Where a scanner of the message log takes up its work after a start.

// The last good event of the event files in eventFolder: the last record of the newest file, or,
// when that one fails its checks (or the newest file holds none), the last good record before it,
// back through the older files. Nothing when no file holds a good event.
std::optional<event20> lastGoodEvent(EventReader& reader, const QString& eventFolder);

// The first valid record of the log read by `can` (folder: the shared data folder) whose time
// lies after `after`, or the first valid record of all when `after` is empty; `can` then stands on
// it, so that its next record follows. Records that are damaged, too old or out of their file's
// hour are passed over, so a log that begins with such records still has a start. Nothing while
// the log holds no such record.
std::optional<canmsg20> firstRecordAfter(TZVCAN& can, const QString& dbdir,
                                         std::optional<ZvDateTime> after);
