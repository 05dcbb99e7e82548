#pragma once

#include <QString>

// The main program's requests to the gateway, through [popup] of the local "ZV20Bivex.ini": show
// the window, or end. The file is changed under its lock with an atomic save, as the gateway
// resets the keys in the same way, so neither side loses the other's change. False (logged)
// when the file could not be written.
bool requestGatewayPopup(const QString& localdir);
bool requestGatewayClose(const QString& localdir);
