#pragma once

#include "shared/model/zvdatetime.h"

#include <QString>

// A date-time as the counter window and its log show it: the PC's regional short date and the
// time of day with seconds.
QString morvektimetext(ZvDateTime value);
