#pragma once

#include "shared/model/zvdatetime.h"

#include <QString>
#include <QStringList>

#include <optional>

// The monitor's command line: nothing, "online" (as the main program starts it), or "time", a
// date-time as a number of days and a zone text whose characters 2 to 4 hold the zone (as the
// history viewer passes it: "Z12").
struct MonitorCommand {
    QString firstArgument; // shown in the window as it stands
    bool online = false;
    // "time" with a second argument: what to jump to.
    bool jump = false;
    ZvDateTime time = 0;
    // The zone to show alone; nothing for a zone outside 0 to 255, which shows all zones.
    std::optional<int> zone;
    // The second argument is no number: the jump does not happen and this says why.
    QString error;
};

// arguments: without the program's name. The time takes "." and "," as its decimal mark;
// characters 2 to 4 of the zone text that are no number stand for zone 1.
MonitorCommand parseCommandLine(const QStringList& arguments);
