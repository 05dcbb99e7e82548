#pragma once

#include "shared/model/resultcodes.h"

#include <QString>

// Brings a history file back onto the record grid after a crash: everything after its last record
// that carries its own offset is cut away, that is a torn record and whole records that the crash
// left without their contents. The shortened file is built beside the history and renamed over
// it, so that a program reading the history meets either the old file or the whole new one.
// Done, also when nothing needed cutting; NotOpen when the history cannot be opened; Refused when
// it cannot be read or the shortened file cannot be built or put in place (the history then stays
// as it was). What is cut away is reported in the log category "zelva.link.records".
ZvResult repairHistoryTail(const QString& path);
