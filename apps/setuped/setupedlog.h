#pragma once

#include <QLoggingCategory>

// What the setup editor could not take from the setup file; warnings go to standard error.
Q_DECLARE_LOGGING_CATEGORY(lcSetupEd)
