#pragma once

#include "shared/model/zvdatetime.h"

#include <QString>
#include <QStringList>

#include <optional>

// Names of the hourly message-log files: "ZV20CAN" + year + month, day and hour of two digits
// each + ".CAN", so that the names of one folder sort in time order.
inline QString canDataFolderName() { return QStringLiteral("CAN-Data"); }

QString canLogFileName(ZvDateTime time);

// Only names of exactly that form count as log files; leftovers of a repair such as
// "ZV20CAN2015030314_new.CAN" do not.
bool isCanLogFileName(const QString& name);

// The names of the log files in folder, oldest hour first; other files are left out.
QStringList canLogFileNames(const QString& folder);

// The hour that a log file's name stands for, read from the ten characters before ".CAN" at the
// end of a path. Nothing when they are not all digits or do not form a valid hour.
std::optional<ZvDateTime> canLogFileHour(const QString& path);

// The name of the log file of the hour after the one a log file's name stands for. Nothing when
// the name stands for no hour.
std::optional<QString> nextCanLogFileName(const QString& name);
