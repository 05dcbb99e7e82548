#pragma once

#include <QLoggingCategory>

// Losses and failures of what several programs share on the plant side: blocks dropped or not
// reassembled, block transfers that failed, history records the copy could not mirror, mass
// confirms that could not finish.
Q_DECLARE_LOGGING_CATEGORY(lcPlant)
