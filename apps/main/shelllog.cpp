/*
 * Defines the shell category, whose default threshold lets warnings and worse through.
 */
#include "apps/main/shelllog.h"

Q_LOGGING_CATEGORY(shellCategory, "zelva.main", QtWarningMsg)
