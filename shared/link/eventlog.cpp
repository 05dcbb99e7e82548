/*
 * Defines the logging category shared by the event file code.
 */
#include "shared/link/eventlog.h"

Q_LOGGING_CATEGORY(eventCategory, "zelva.events")
