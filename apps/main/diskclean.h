#pragma once

#include "platform/diskspace.h"

#include <QDateTime>
#include <QString>

#include <optional>

// When the message-log clean-up tool is due on the online PC: the drive of the shared data
// folder has less than a fifth of its size free (a drive that cannot be measured counts as
// full), or the first message-log file is more than 366 days old.
bool cleanupDue(const std::optional<DiskSpace>& space,
                const std::optional<QDateTime>& firstLogModified, const QDateTime& now);

// The modification time of the first "ZV20CAN*" entry (by name, which orders the hourly files
// by their hour) in the data folder's "CAN-Data" folder; nothing when there is none.
std::optional<QDateTime> firstLogFileTime(const QString& dbdir);

// The check of the three-hourly timer against the real folder and drive.
bool cleanupDueNow(const QString& dbdir, const QDateTime& now);
