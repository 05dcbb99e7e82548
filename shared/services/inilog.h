#pragma once

#include <QLoggingCategory>

// What the ini store could not keep of a file it read; warnings go to standard error.
Q_DECLARE_LOGGING_CATEGORY(lcIni)
