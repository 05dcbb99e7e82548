#pragma once

#include <QLoggingCategory>

// Losses and refusals of the 3D view: settings not written, device-info requests refused.
Q_DECLARE_LOGGING_CATEGORY(view3dLog)
