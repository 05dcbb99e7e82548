/*
 * Defines the logging category of the gateway's ports; by default it lets warnings and worse
 * through.
 */
#include "apps/gateway/portslog.h"

Q_LOGGING_CATEGORY(lcGatewayPorts, "zelva.gateway.ports", QtWarningMsg)
