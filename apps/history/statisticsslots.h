#pragma once

#include "shared/model/zvdatetime.h"

#include <cstdint>
#include <optional>

// The five histogram slots a transport counts in, from its time 1.
struct StatisticsSlots {
    int hour = 0;
    int weekday = 0;
    int week = 0;
    int month = 0;
    int day = 0;
};

// Nothing for a time that is no date (not finite, or outside the calendar), which only a damaged
// record holds.
std::optional<StatisticsSlots> statisticsslots(ZvDateTime time);

// Histories are written in time order, so consecutive transports mostly share their hour: the
// calendar is asked once per hour met.
class StatisticsSlotCache {
  public:
    std::optional<StatisticsSlots> slotsof(ZvDateTime time);

  private:
    int64_t m_hour = INT64_MIN;
    std::optional<StatisticsSlots> m_slots;
};
