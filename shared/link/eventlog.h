#pragma once

#include <QLoggingCategory>

// Events refused, kept back or skipped, and repairs of the event files.
Q_DECLARE_LOGGING_CATEGORY(eventCategory)
