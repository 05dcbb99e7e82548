/*
 * Defines the logging category under which the messenger's warnings appear.
 */
#include "apps/main/messengerlog.h"

Q_LOGGING_CATEGORY(messengerCategory, "zelva.messenger")
