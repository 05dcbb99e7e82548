/*
 * Defines the monitor's log category, with warnings as its lowest level enabled by default.
 */
#include "apps/monitor/monitorlog.h"

Q_LOGGING_CATEGORY(lcMonitor, "zelva.monitor", QtWarningMsg)
