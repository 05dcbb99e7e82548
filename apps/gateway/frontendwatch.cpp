/*
 * Turns the probe of the window's presence into a verdict by counting misses in a row.
 */
#include "apps/gateway/frontendwatch.h"

#include "platform/presencelock.h"

#include <utility>

FrontEndWatch::FrontEndWatch(const QString& localdir)
    : m_probe([localdir] { return windowPresent(localdir, QString::fromUtf16(frontEndTitle)); }) {}

FrontEndWatch::FrontEndWatch(Probe probe) : m_probe(std::move(probe)) {}

bool FrontEndWatch::frontendgone() {
    // The count stops at five, so a long absence cannot overflow it.
    if (m_probe())
        m_misses = 0;
    else if (m_misses <= missesAllowed)
        ++m_misses;
    return m_misses > missesAllowed;
}
