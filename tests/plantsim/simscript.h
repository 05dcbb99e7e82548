#pragma once

#include "shared/model/canmsg20.h"
#include "tests/plantsim/centralcontrol.h"
#include "tests/plantsim/linefaults.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// One step of a telegram script. Scripts are text, one step a line; '#' starts a comment:
//   line <n>                  following steps go to line n (0 at the start)
//   wait <ms>                 quiet time before the next step
//   hex <pairs> [fault=<f>]   the pairs as written (blanks dropped), then CR
//   telegram <sender> <receiver> <command> [<data>...] [kind=<k>] [zone=<z>] [ext] [fault=<f>]
//                             a telegram in the line format; zone defaults to the line's zone,
//                             ext sends the extended form
//   garbage <count>           that many characters without a CR
//   block <zone> <sender> <kind code> <hex data>
//                             a block of the central control to the PC: its start telegram, then
//                             its data and end once the PC accepts it
// Numbers are decimal or 0x-prefixed hexadecimal; fault names as lineFaultByName reads them.
// Each step starts when the line of the step before has sent everything.
struct ScriptStep {
    enum class Op { selectLine, wait, hex, telegram, garbage, block };
    Op op = Op::wait;
    int value = 0;    // line, milliseconds or garbage count
    QByteArray pairs; // hex: the line without its CR
    canmsg20 telegram{};
    bool ownZone = true; // telegram: no zone was given
    LineFault fault = LineFault::none;
    SimBlock block;
};

// Nothing, with the reason in error, when a line of the script is not understood.
std::optional<QList<ScriptStep>> parseScript(QByteArrayView text, QString* error);
