#pragma once

#include "platform/diskspace.h"
#include "shared/model/zvdatetime.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The clean-up rules of the message log, as pure decisions over a listing of the log folder, the
// time now and the free space of the data folder's disk. Each decision looks at the oldest file
// only: log file names carry year, month, day and hour, so in name order the first file is the
// oldest, and a rule that keeps the oldest file keeps every newer one too.
namespace logcleanup {

enum class CleanupRule : uint8_t {
    OlderThanAYear, // every file older than 366 days
    ShortOfSpace,   // files older than 90 days, while less than 20 % of the disk is free
};

inline constexpr double yearRuleDays = 366.0;
inline constexpr double spaceRuleDays = 90.0;
// The space rule runs while less than total / freeShareDivisor is free: 20 %.
inline constexpr std::uint64_t freeShareDivisor = 5;

// One log file as the folder listing shows it.
struct LogFileEntry {
    QString name;            // the file name without its folder
    ZvDateTime modified = 0; // last write, local time
};

struct CleanupDecision {
    std::optional<std::size_t> examined; // index of the oldest file looked at; none: no file
    bool remove = false;                 // delete it and decide again; false ends the step
};

// The first file in name order; none for an empty listing.
std::optional<std::size_t> oldestfile(std::span<const LogFileEntry> listing);

// Less than 20 % of the disk is free. Unknown space is never short: a disk that cannot be asked
// must not make the tool delete anything.
bool spaceshort(const std::optional<DiskSpace>& space);

// What to do next under a rule. `space` is read only by the space rule; the year rule ignores it.
CleanupDecision nextcleanup(CleanupRule rule, std::span<const LogFileEntry> listing, ZvDateTime now,
                            const std::optional<DiskSpace>& space);

} // namespace logcleanup
