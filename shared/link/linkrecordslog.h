#pragma once

#include <QLoggingCategory>

// Losses and failed repairs of the plant link's record files: transport history, display images,
// live edit files, filter file and floor pictures.
Q_DECLARE_LOGGING_CATEGORY(lcLinkRecords)
