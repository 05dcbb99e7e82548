#pragma once

#include "platform/wholefile.h"
#include "shared/model/resultcodes.h"

#include <QString>

#include <cstdint>
#include <functional>

// Puts a new file of `size` bytes whole under `path` (platform/wholefile.h): `fill` writes its
// bytes through the file it is given and returns false when a write failed. NotOpen when the new
// file cannot be made beside the name; Refused when the disk has not the room or a write or the
// rename fails, the old file then left as it was. On a failure `reason`, when given, says why in
// the system's words.
ZvResult writewholefile(const QString& path, int64_t size,
                        const std::function<bool(WholeFile&)>& fill, QString* reason);
