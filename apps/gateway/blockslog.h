#pragma once

#include <QLoggingCategory>

// Losses of the gateway's own answers to the plant (block replies, clock and number telegrams),
// and the blocks it answers as faulty, each with its number and why.
Q_DECLARE_LOGGING_CATEGORY(lcGatewayBlocks)
