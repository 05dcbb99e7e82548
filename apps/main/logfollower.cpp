/*
 * Hands out records from a block buffer and refills it when it is used up. When no block can be
 * had, the reader's single read steps in, and its record becomes the point from which the next
 * block is tried.
 */
#include "apps/main/logfollower.h"

namespace {

constexpr int64_t recordSize = sizeof(canmsg20);

} // namespace

void LogFollower::forget() {
    m_count = 0;
    m_taken = 0;
    m_last.reset();
}

ZvResult LogFollower::next(canmsg20& record) {
    if (m_taken == m_count && !readAhead()) {
        const ZvResult result = m_can.readcan(record, CanReadMode::Next);
        if (result == ZvResult::Done)
            m_last = record;
        return result;
    }
    record = m_block[m_taken++];
    return ZvResult::Done;
}

bool LogFollower::readAhead() {
    m_count = 0;
    m_taken = 0;
    if (!m_last)
        return false;
    // The block begins one record behind the last one known, so that record is not handed out
    // twice.
    const int64_t from = canOffset(*m_last) + recordSize;
    const int64_t got = m_can.readrecords(from, m_block.data(), blockRecords);
    std::size_t good = 0;
    // A count of zero or less skips the loop, leaves good at 0 and sends next() to the single
    // read.
    while (static_cast<int64_t>(good) < got) {
        const canmsg20& r = m_block[good];
        if (!m_can.fitsfile(r, from + static_cast<int64_t>(good) * recordSize) ||
            !m_can.timecheck(r.time))
            break;
        ++good;
    }
    if (good == 0)
        return false;
    // The reader moves to the last record taken, so that its Next goes on after the block.
    const canmsg20& last = m_block[good - 1];
    canmsg20 check;
    if (m_can.readcan(check, CanReadMode::AtOffset, canOffset(last), last.time) != ZvResult::Done)
        return false;
    m_count = good;
    m_last = last;
    return true;
}
