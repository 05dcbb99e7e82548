#pragma once

#include "shared/model/zvdatetime.h"

#include <QString>

// A stored date-time as the viewer writes it: below 1 the time of day alone, a whole number the
// date alone, anything else the short date and the time with seconds.
QString datetimetext(ZvDateTime value);
// The time of day alone, with seconds.
QString clocktext(ZvDateTime value);
