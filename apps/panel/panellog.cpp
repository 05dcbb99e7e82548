/*
 * Defines the panel's log category, which lets warnings and worse through by default.
 */
#include "apps/panel/panellog.h"

Q_LOGGING_CATEGORY(panelCategory, "zelva.panel", QtWarningMsg)
