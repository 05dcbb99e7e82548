/*
 * Rations requests with one counter: the refused call that lifts it to 1101 sets it back to 980.
 */
#include "apps/main/versionbudget.h"

namespace {

constexpr uint32_t freeRequests = 1000;
constexpr uint32_t pauseEnd = 1100;
constexpr uint32_t resumeAt = 980;

} // namespace

bool VersionBudget::take() {
    const uint32_t before = m_counter++;
    if (before <= freeRequests)
        return true;
    if (m_counter > pauseEnd)
        m_counter = resumeAt;
    return false;
}
