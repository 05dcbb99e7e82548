#pragma once

#include "shared/model/zvdatetime.h"

#include <QString>

#include <optional>

// Names of the monthly event files: "ZV20Events" + year + two-digit month + ".zvw" in the folder
// "Event-Data" of the shared data folder, so that the names of the folder sort in month order.
inline QString eventDataFolderName() { return QStringLiteral("Event-Data"); }

// A calendar month as one number, year * 12 + month - 1, so that months compare and step as
// integers.
using EventMonth = int;

EventMonth eventMonthOf(ZvDateTime time);

// The name of the file that holds the events of month.
QString eventFileName(EventMonth month);

// The name of the file of the month of t. A t below 0, later than now + 2 days or not a number
// stands for now, so that no event can name a file far outside the plant's time.
QString eventdbname(ZvDateTime t);

// A time that eventdbname takes as it is, so that an event stamped with it lands in the file of
// its own month.
bool eventTimeNamesItsFile(ZvDateTime t);

// The month a name of exactly the event file form stands for; nothing for any other name, such
// as "ZV20Events201503_new.zvw", the repair's temporary file.
std::optional<EventMonth> eventFileMonth(const QString& name);
