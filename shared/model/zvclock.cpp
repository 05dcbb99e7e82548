#include "shared/model/zvclock.h"

#include <QDateTime>

#include <atomic>
#include <chrono>
#include <limits>

namespace {

// Read on every validation of a log record by reader threads, so lock-free.
std::atomic<bool> fixedActive{false};
std::atomic<ZvDateTime> fixedValue{0.0};

constexpr std::int64_t msecsPerMinute = 60'000;

// Zones change their offset only at whole minutes, so the offset found for one instant holds for
// its whole minute. Minute number (since 1970, UTC) and offset in seconds share one word, so that
// any thread reads a matching pair without a lock; a thread that finds another minute there looks
// the offset up and puts its own pair in place.
constexpr std::int32_t noMinute = std::numeric_limits<std::int32_t>::min();

constexpr std::uint64_t pack(std::int32_t minute, std::int32_t offsetSeconds) {
    return std::uint64_t{static_cast<std::uint32_t>(minute)} << 32 |
           static_cast<std::uint32_t>(offsetSeconds);
}

std::atomic<std::uint64_t> minuteOffset{pack(noMinute, 0)};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t quotient = a / b;
    return a % b < 0 ? quotient - 1 : quotient;
}

// The zone files are looked at here, so at most once a minute.
std::int32_t lookUpOffsetSeconds(std::int64_t utcMsecs) {
    return QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::LocalTime).offsetFromUtc();
}

std::int64_t offsetMsecsAt(std::int64_t utcMsecs) {
    const std::int64_t minute = floorDiv(utcMsecs, msecsPerMinute);
    // Minutes that do not fit the word (more than four thousand years away) are not kept.
    if (minute <= noMinute || minute > std::numeric_limits<std::int32_t>::max())
        return std::int64_t{lookUpOffsetSeconds(utcMsecs)} * 1000;
    const std::uint64_t kept = minuteOffset.load(std::memory_order_relaxed);
    if (static_cast<std::int32_t>(kept >> 32) == minute)
        return std::int64_t{static_cast<std::int32_t>(kept & 0xFFFF'FFFFu)} * 1000;
    const std::int32_t offset = lookUpOffsetSeconds(minute * msecsPerMinute);
    minuteOffset.store(pack(static_cast<std::int32_t>(minute), offset), std::memory_order_relaxed);
    return std::int64_t{offset} * 1000;
}

} // namespace

namespace zvclock {

ZvDateTime now() {
    if (fixedActive.load(std::memory_order_acquire))
        return fixedValue.load(std::memory_order_relaxed);
    const auto utc =
        std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
    return localTimeAt(utc.time_since_epoch().count());
}

ZvDateTime localTimeAt(std::int64_t utcMsecsSinceEpoch) {
    return fromLocalMsecsSinceEpoch(utcMsecsSinceEpoch + offsetMsecsAt(utcMsecsSinceEpoch));
}

void setFixed(ZvDateTime value) {
    fixedValue.store(value, std::memory_order_relaxed);
    fixedActive.store(true, std::memory_order_release);
}

void release() { fixedActive.store(false, std::memory_order_release); }

} // namespace zvclock
