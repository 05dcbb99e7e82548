/*
 * Defines the settings log category, with debug and info output off by default.
 */
#include "shared/link/settingslog.h"

Q_LOGGING_CATEGORY(lcSettings, "zelva.settings", QtWarningMsg)
