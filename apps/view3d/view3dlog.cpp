/*
 * Defines the category with warnings and worse enabled by default.
 */
#include "apps/view3d/view3dlog.h"

Q_LOGGING_CATEGORY(view3dLog, "zelva.view3d", QtWarningMsg)
