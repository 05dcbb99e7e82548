#pragma once

#include "shared/model/zvdirectorys.h"

#include <QString>

#include <optional>

// The checks the gateway makes before it touches any file. Each failure comes with the text the
// program shows in its window and writes to standard error before it ends with a non-zero exit
// code.
namespace gatewaystart {

inline constexpr char16_t noSettingsText[] = u"ZV2x.ini not found! Start Zelva for Windows first!";

// The program's folders with no shared data folder yet. Empty, with the reason in `error`, when
// the local data directory cannot be determined or created: the gateway must not guess one.
std::optional<zvdirectorys> localdirectories(QString& error);

// "ZV2X.ini" in the local data directory must exist: without it the main program never set up
// this PC, and the gateway would run without lines. Empty when it exists, else the text above.
QString checksettingsfile(const QString& localdir);

} // namespace gatewaystart
