#pragma once

#include <QLoggingCategory>

// The main program's own start-up, launcher and shutdown: what went wrong while nobody watches.
Q_DECLARE_LOGGING_CATEGORY(shellCategory)
