#pragma once

#include <QLoggingCategory>

// What the monitor could not read or keep: a damaged decoding table, a table that could not be
// saved, stored telegrams that could not be written. Warnings go to standard error.
Q_DECLARE_LOGGING_CATEGORY(lcMonitor)
