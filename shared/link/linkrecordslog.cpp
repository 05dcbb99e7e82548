/*
 * Defines the logging category, with debug and info messages off by default.
 */
#include "shared/link/linkrecordslog.h"

Q_LOGGING_CATEGORY(lcLinkRecords, "zelva.link.records", QtWarningMsg)
