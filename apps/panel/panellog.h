#pragma once

#include <QLoggingCategory>

// Losses and refusals of the station panel: dropped option rows, failed mass confirm writes.
Q_DECLARE_LOGGING_CATEGORY(panelCategory)
