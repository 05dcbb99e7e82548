#pragma once

#include <QLoggingCategory>

// Losses and failures of the customer database interface, as warnings on standard error.
Q_DECLARE_LOGGING_CATEGORY(lcCustIf)
