#pragma once

#include <QLoggingCategory>

// E-mails that could not be sent, addresses refused, arrival notifications given up or dropped.
Q_DECLARE_LOGGING_CATEGORY(messengerCategory)
