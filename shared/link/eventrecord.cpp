#include "shared/link/eventrecord.h"

#include <cmath>

namespace {

// 31 December 9999: the last day a file name can carry.
constexpr ZvDateTime lastNamedDay = 2958465.0;

} // namespace

bool eventRecordGood(const event20& record, std::optional<EventMonth> fileMonth) {
    if (record.check != event20CheckByte(record))
        return false;
    if (!fileMonth)
        return true;
    // Damaged bytes may hold any double; only a time of a real calendar day has a month.
    if (!std::isfinite(record.time) || record.time < 0 || record.time >= lastNamedDay + 1)
        return false;
    return eventMonthOf(record.time) == *fileMonth;
}
