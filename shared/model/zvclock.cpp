#include "shared/model/zvclock.h"

#include <atomic>

namespace {

// Read on every validation of a log record by reader threads, so lock-free.
std::atomic<bool> fixedActive{false};
std::atomic<ZvDateTime> fixedValue{0.0};

} // namespace

namespace zvclock {

ZvDateTime now() {
    if (fixedActive.load(std::memory_order_acquire))
        return fixedValue.load(std::memory_order_relaxed);
    return fromQDateTime(QDateTime::currentDateTime());
}

void setFixed(ZvDateTime value) {
    fixedValue.store(value, std::memory_order_relaxed);
    fixedActive.store(true, std::memory_order_release);
}

void release() { fixedActive.store(false, std::memory_order_release); }

} // namespace zvclock
