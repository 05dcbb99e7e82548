/*
 * Defines the logging category under the name that logging rules use to filter it.
 */
#include "apps/main/eventscanlog.h"

Q_LOGGING_CATEGORY(eventScanCategory, "zelva.eventscan")
