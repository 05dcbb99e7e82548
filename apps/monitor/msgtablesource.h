#pragma once

#include "apps/monitor/msgtable.h"

#include <QString>

#include <optional>

// The readable source of the default decoding table that the build places in the program folder.
// One entry per line, fields separated by ";":
//   CMD;dat0;Filter0;dat1;Filter1;dat2;Filter2;Prio;CC-Filter;Display;BC;FC;Text
// numbers decimal or hexadecimal after "0x", colours 0x00BBGGRR, the text last (at most 20
// characters, blanks kept). Empty lines and lines starting with "#" are skipped. The entries
// are followed by the end entry (CMD 255, Display 255); default entries fill the rest.
// Nothing, with the line and the reason in `error`, when a line is malformed or there are too
// many entries.
std::optional<MsgTable> parseMsgTableSource(const QString& source, QString* error = nullptr);
