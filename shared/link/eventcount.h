#pragma once

#include "shared/model/zvdatetime.h"

#include <QString>

#include <cstdint>

// The number of event records in the monthly files of the months from start to end, counted by
// file size, for a progress bar. Every month of the range counts, whatever day start falls on.
// folder is "Event-Data" with a trailing separator (EventFiles::folder).
uint64_t countevents(const QString& folder, ZvDateTime start, ZvDateTime end);
