#pragma once

#include <QString>

// Where the two settings files live. An empty result means the folder is unknown: no caller may
// then fall back to the process's current directory.
namespace settingsfiles {

inline constexpr char16_t settingsFileName[] = u"ZV2X.ini";
// The shared data folder's value when there is none.
inline constexpr char16_t noFolder[] = u"none";

// "ZV2X.ini" in the local data directory.
QString settingsPath(const QString& localdir);
// "ZV2XSystemSetup.zvw" in the shared data folder; empty for "none" too.
QString setupPath(const QString& dbdir);

} // namespace settingsfiles
