/*
 * Counts failed probes in a row and reports the main program as gone once they exceed
 * missesAllowed.
 */
#include "shared/link/mainprogramwatch.h"

#include "platform/presencelock.h"
#include "shared/link/presencenames.h"

#include <utility>

MainProgramWatch::MainProgramWatch(const QString& localdir)
    : m_probe([localdir] {
          return !localdir.isEmpty() &&
                 windowPresent(localdir, presence::title(presence::mainProgram));
      }) {}

MainProgramWatch::MainProgramWatch(Probe probe) : m_probe(std::move(probe)) {}

bool MainProgramWatch::gone() {
    // The count stops at 5, one past missesAllowed, so it cannot overflow during a long absence.
    if (m_probe())
        m_misses = 0;
    else if (m_misses <= missesAllowed)
        ++m_misses;
    return m_misses > missesAllowed;
}
