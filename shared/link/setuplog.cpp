/*
 * Defines the setup log category, with messages below warning off by default.
 */
#include "shared/link/setuplog.h"

Q_LOGGING_CATEGORY(lcSetup, "zelva.setup", QtWarningMsg)
