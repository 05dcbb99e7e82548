#pragma once

#include <QLoggingCategory>

// The event processing: history writes that do not land (the first, a count once a minute, the
// recovery), events held back while the history was locked by another writer, and where a
// restart took up the events.
Q_DECLARE_LOGGING_CATEGORY(eventScanCategory)
