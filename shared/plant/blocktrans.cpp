/*
 * Joins the block watch, search and sender on one plant link and drives the sender with a timer
 * that runs only during a transfer.
 */
#include "shared/plant/blocktrans.h"

#include "shared/link/zvfe.h"
#include "shared/plant/transportblock.h"

TBlockTrans::TBlockTrans(TZVFE& link, BlockSender::Clock clock, QObject* parent)
    : QObject(parent), m_watch(link.eventfiles()), m_search(link.getdbdir()),
      m_sender(link.sendqueue(), link.getdbdir(), std::move(clock)) {
    setObjectName(QStringLiteral("BlockTrans"));
    m_poller.setInterval(sendPollerMs);
    connect(&m_poller, &QTimer::timeout, this, &TBlockTrans::SendPollerTimer);
}

// The leading :: is needed: without it the call would find this member and recurse.
transport TBlockTrans::decodeblock(const blockrecord& block) { return ::decodeblock(block); }

bool TBlockTrans::sendblock(const blockrecord& block) {
    if (!m_sender.sendblock(block))
        return false;
    // A transfer that failed at its start needs no ticks.
    if (m_sender.polling())
        m_poller.start();
    return true;
}

void TBlockTrans::SendPollerTimer() {
    m_sender.tick();
    if (!m_sender.polling())
        m_poller.stop();
}
