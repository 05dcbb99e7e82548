/*
 * Passes a telegram to the hook and reduces the result to true or false. Without a hook the result
 * is NotOpen, so the telegram counts as lost; nothing is retried here.
 */
#include "apps/gateway/replysender.h"

#include "apps/gateway/blockslog.h"

bool ReplySender::send(const canmsg20& telegram) {
    const ZvResult result = m_hook ? m_hook(telegram) : ZvResult::NotOpen;
    if (result == ZvResult::Done)
        return true;
    ++m_failed;
    qCWarning(lcGatewayBlocks) << "telegram" << int{telegram.command} << "to zone"
                               << int{telegram.zone} << "not queued, result"
                               << static_cast<int>(result) << "-" << m_failed << "lost so far";
    return false;
}
