/*
 * Turns the driver's running error counts into one-shot flags: reset() records a baseline, and
 * take() compares fresh counts with it, adds a flag for each kind that changed to those already
 * injected, and hands the set over once.
 */
#include "shared/serial/lineerrors.h"

#include "shared/serial/commcodes.h"

#include <sys/ioctl.h>
#if defined(__linux__)
#include <linux/serial.h>
#endif

bool LineErrors::readCounts([[maybe_unused]] int port, [[maybe_unused]] Counts& counts) {
#if defined(__linux__) && defined(TIOCGICOUNT)
    serial_icounter_struct driver{};
    if (::ioctl(port, TIOCGICOUNT, &driver) != 0)
        return false;
    counts = {driver.frame, driver.overrun, driver.parity, driver.brk, driver.buf_overrun};
    return true;
#else
    return false;
#endif
}

void LineErrors::reset(int port) {
    m_pending = 0;
    // If the counts cannot be read here, collect() does nothing until the next reset(), and take()
    // then reports injected flags only.
    m_counting = readCounts(port, m_seen);
}

void LineErrors::inject(uint32_t errors) { m_pending |= errors; }

uint32_t LineErrors::take(int port) {
    collect(port);
    const uint32_t errors = m_pending;
    m_pending = 0;
    return errors;
}

void LineErrors::collect(int port) {
    Counts now;
    if (!m_counting || !readCounts(port, now))
        return;
    // The counters only grow, and may wrap: any change means new errors of that kind.
    const struct {
        int now;
        int seen;
        uint32_t error;
    } kinds[] = {
        {now.frame, m_seen.frame, comm::FrameError},
        {now.overrun, m_seen.overrun, comm::Overrun},
        {now.parity, m_seen.parity, comm::ParityError},
        {now.brk, m_seen.brk, comm::BreakReceived},
        {now.bufferOverrun, m_seen.bufferOverrun, comm::ReceiveOverflow},
    };
    for (const auto& kind : kinds)
        if (kind.now != kind.seen)
            m_pending |= kind.error;
    // Moving the baseline on keeps old errors from being flagged again: frame going from 2 to 5
    // gives FrameError once.
    m_seen = now;
}
