/*
 * Reads the arguments in order and returns as soon as the mode is settled. Only the "time" mode
 * goes on to the day number and the zone, and a bad day number ends it with an error before jump
 * is set.
 */
#include "apps/monitor/commandline.h"

#include "shared/services/inidocument.h"

#include <QLocale>

#include <cmath>

namespace {

constexpr int defaultZone = 1;
constexpr int maxZone = 255;
// Day numbers beyond the year 9999 name no date.
constexpr double maxDays = 2'958'466.0;

std::optional<ZvDateTime> dayNumber(QString text) {
    // Plant PCs write the number with their own decimal mark; take either.
    text.replace(u',', u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) >= maxDays)
        return std::nullopt;
    return value;
}

} // namespace

MonitorCommand parseCommandLine(const QStringList& arguments) {
    MonitorCommand command;
    // A missing argument reads as an empty string, so the code below needs no size checks.
    const auto argument = [&](int n) { return n < arguments.size() ? arguments.at(n) : QString(); };
    command.firstArgument = argument(0);
    if (command.firstArgument == u"online") {
        command.online = true;
        return command;
    }
    if (command.firstArgument != u"time" || argument(1).isEmpty())
        return command;
    const std::optional<ZvDateTime> time = dayNumber(argument(1));
    if (!time) {
        command.error = QStringLiteral("'%1' is not a valid floating point value").arg(argument(1));
        return command;
    }
    command.jump = true;
    command.time = *time;
    int32_t zone = defaultZone;
    // "Z12" gives "12" and zone 12. The default is set again on failure so that it does not depend
    // on what a failed read leaves in zone.
    if (!inivalue::toInteger(argument(2).mid(1, 3), zone))
        zone = defaultZone;
    // "Z300" reads as 300 and leaves command.zone empty, yet the jump still takes place.
    if (zone >= 0 && zone <= maxZone)
        command.zone = zone;
    return command;
}
