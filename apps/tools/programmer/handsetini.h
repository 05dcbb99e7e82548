#pragma once

#include <QString>

// The handset's own settings file "ZV20Programmer.ini" in the local data directory: section
// "zone", key "zone", beside the window placement under "Main".
namespace handsetini {

// Empty when the local data directory is unknown: the handset then keeps no settings.
QString path(const QString& localdir);

// The zone last used: 1 when the file or key is missing or no number, and any other number
// brought into 1 to 254 (reported).
int readzone(const QString& iniPath);

// Stores the zone under the file's lock, keeping every other entry. False with the reason in
// `error` when the file could not be written.
bool savezone(const QString& iniPath, int zone, QString* error = nullptr);

} // namespace handsetini
