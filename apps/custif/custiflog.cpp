/*
 * Defines the logging category that the interface's warnings and notes go through.
 */
#include "apps/custif/custiflog.h"

Q_LOGGING_CATEGORY(lcCustIf, "zelva.custif")
