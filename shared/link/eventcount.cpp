/*
 * Counts records from file sizes alone, without opening a file; the integer division drops a torn
 * record at the end.
 */
#include "shared/link/eventcount.h"

#include "shared/link/eventfilename.h"
#include "shared/model/event20.h"

#include <QFileInfo>

uint64_t countevents(const QString& folder, ZvDateTime start, ZvDateTime end) {
    // Negated so that a NaN time also gives 0.
    if (!(end >= start))
        return 0;
    uint64_t count = 0;
    for (EventMonth month = eventMonthOf(start); month <= eventMonthOf(end); ++month) {
        const QFileInfo file(folder + eventFileName(month));
        if (file.isFile())
            count += static_cast<uint64_t>(file.size()) / sizeof(event20);
    }
    return count;
}
