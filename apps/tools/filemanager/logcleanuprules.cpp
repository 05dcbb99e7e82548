#include "apps/tools/filemanager/logcleanuprules.h"

#include <algorithm>

namespace logcleanup {

std::optional<std::size_t> oldestfile(std::span<const LogFileEntry> listing) {
    if (listing.empty())
        return std::nullopt;
    const auto oldest = std::min_element(
        listing.begin(), listing.end(),
        [](const LogFileEntry& a, const LogFileEntry& b) { return a.name < b.name; });
    return static_cast<std::size_t>(oldest - listing.begin());
}

bool spaceshort(const std::optional<DiskSpace>& space) {
    if (!space)
        return false;
    // available < total / 5 in whole numbers: total = 5q + r is more than 5 x available exactly
    // when available < q, or available == q and r > 0. No product, so no overflow.
    const std::uint64_t q = space->total / freeShareDivisor;
    const std::uint64_t r = space->total % freeShareDivisor;
    return space->available < q || (space->available == q && r > 0);
}

CleanupDecision nextcleanup(CleanupRule rule, std::span<const LogFileEntry> listing, ZvDateTime now,
                            const std::optional<DiskSpace>& space) {
    double limit = yearRuleDays;
    if (rule == CleanupRule::ShortOfSpace) {
        if (!spaceshort(space))
            return {};
        limit = spaceRuleDays;
    }
    CleanupDecision decision;
    decision.examined = oldestfile(listing);
    if (decision.examined)
        decision.remove = now - listing[*decision.examined].modified > limit;
    return decision;
}

} // namespace logcleanup
