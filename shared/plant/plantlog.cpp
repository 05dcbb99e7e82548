/*
 * Defines the logging category the plant sources write their warnings to.
 */
#include "shared/plant/plantlog.h"

Q_LOGGING_CATEGORY(lcPlant, "zelva.plant")
