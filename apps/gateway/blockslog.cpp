/*
 * Defines the block log category, silent below warnings unless logging rules change that.
 */
#include "apps/gateway/blockslog.h"

Q_LOGGING_CATEGORY(lcGatewayBlocks, "zelva.gateway.blocks", QtWarningMsg)
