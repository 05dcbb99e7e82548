#pragma once

#include <QLoggingCategory>

// The event processing: history writes that did not reach the file, events held back while the
// history was locked by another writer, and where a restart took up the events.
Q_DECLARE_LOGGING_CATEGORY(eventScanCategory)
