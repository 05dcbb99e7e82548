#pragma once

#include <QLoggingCategory>

// Losses of the gateway's own answers to the plant: block replies, clock and number telegrams.
Q_DECLARE_LOGGING_CATEGORY(lcGatewayBlocks)
