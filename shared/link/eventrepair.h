#pragma once

#include "shared/model/resultcodes.h"

#include <QString>

// Cuts the damaged end off the event file at path: a torn record and every record after the
// last one that passes its checks. Records before that stay where they are, damaged ones too,
// so that every record number another program or a stored transport holds still names the same
// event. The kept records are copied to path without ".zvw" + "_new.zvw", which is then renamed
// over the file, so a reader meets either the old file or the repaired one.
// Done (repaired, or nothing to repair), NotOpen when the file cannot be read, Refused when the
// temporary file cannot be written or put in place (the file then stays as it was).
ZvResult repairEventFile(const QString& path);

// The temporary file of the repair of path; its name is never taken for an event file.
QString eventRepairPath(const QString& path);
