/*
 * Builds the monitor's start arguments from a record; 17 significant digits carry the time through
 * text unchanged.
 */
#include "apps/history/monitorstart.h"

QStringList monitorarguments(const transport& record) {
    if (record.ownoffset == 0 || record.lasttime == 0)
        return {};
    return {QStringLiteral("time"), QString::number(record.lasttime, 'g', 17),
            u'Z' + QString::number(record.sendstation >> 8)};
}
