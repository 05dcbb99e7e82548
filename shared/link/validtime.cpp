/*
 * Checks a time against one fixed bound and one that moves with the clock.
 */
#include "shared/link/validtime.h"

#include "shared/model/zvclock.h"

bool validtime(ZvDateTime t) {
    return t >= earliestValidTime && t <= zvclock::now() + validTimeAhead;
}
