#pragma once

#include <QLoggingCategory>

// The gateway's ports, their watchdog and its control file: ports that cannot be opened, zones
// left without a port, control requests that could not be reset.
Q_DECLARE_LOGGING_CATEGORY(lcGatewayPorts)
