#pragma once

#include <QLoggingCategory>

// What the setup store could not load or keep; warnings go to standard error, since the
// programs that reload the setup run unattended.
Q_DECLARE_LOGGING_CATEGORY(lcSetup)
