/*
 * Defines the ini store's logging category, with warnings and worse enabled by default.
 */
#include "shared/services/inilog.h"

Q_LOGGING_CATEGORY(lcIni, "zelva.ini", QtWarningMsg)
