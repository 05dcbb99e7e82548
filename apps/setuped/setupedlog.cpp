/*
 * Defines the editor's log category, which lets warnings and worse through by default.
 */
#include "apps/setuped/setupedlog.h"

Q_LOGGING_CATEGORY(lcSetupEd, "zelva.setuped", QtWarningMsg)
