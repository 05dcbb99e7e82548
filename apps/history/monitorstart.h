#pragma once

#include "shared/model/transport.h"

#include <QStringList>

// The arguments that start the monitor at a transport: "time", time 2 as a number of days with
// "." as decimal mark, and "Z" with the sender's zone. None when time 2 is 0: the monitor then
// starts bare. Taken from the record itself, never read back from a grid text.
QStringList monitorarguments(const transport& record);
