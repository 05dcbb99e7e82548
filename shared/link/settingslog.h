#pragma once

#include <QLoggingCategory>

// Settings values that could not be used as stored; warnings go to standard error. No message
// ever carries a password, in any form.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
