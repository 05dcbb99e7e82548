#pragma once

#include "shared/model/blockrecord.h"
#include "shared/model/canmsg20.h"
#include "shared/model/event20.h"
#include "shared/model/transport.h"
#include "shared/plant/blocksearch.h"
#include "shared/plant/blocksender.h"
#include "shared/plant/blockwatch.h"
#include "shared/plant/logoffset.h"

#include <QObject>
#include <QTimer>

class TZVFE;

// The PC side of the block transfer, in the main program and in the setup editor: the watch on
// the blocks central controls send (handlemessage), their reassembly from the message log
// (searchevent), the decoding of transport blocks (decodeblock), and the sending of blocks to
// devices (sendblock, sendstatus). It works on the program's plant link: events go to its event
// files, telegrams to its send queue, and the log is read by readers of its own.
//
// Threads: each job keeps its own state under its own lock, so no job waits for another.
// - handlemessage: the first message-log scanner's thread (any thread is safe).
// - searchevent, decodeblock: the event processing on the main thread (any thread is safe).
// - sendblock, sendstatus, the SendPoller timer: the thread the object lives on, which owns the
//   timer.
class TBlockTrans : public QObject {
    Q_OBJECT

  public:
    static constexpr int sendPollerMs = 50;

    // The plant link must be open (init) and outlive this object.
    explicit TBlockTrans(TZVFE& link, BlockSender::Clock clock = BlockSender::steadyClock(),
                         QObject* parent = nullptr);

    bool handlemessage(const canmsg20& record) { return m_watch.handlemessage(record); }

    blockrecord searchevent(uint8_t kind, uint16_t address, ZvDateTime eventtime,
                            LogOffset replyoffset, ZvDateTime starttime, LogOffset startoffset) {
        return m_search.searchevent(kind, address, eventtime, replyoffset, starttime, startoffset);
    }
    blockrecord searchevent(const event20& event) { return m_search.searchevent(event); }

    static transport decodeblock(const blockrecord& block);

    // As BlockSender::sendblock; starts the SendPoller timer when the transfer needs ticks.
    bool sendblock(const blockrecord& block);
    BlockSendStatus sendstatus() const { return m_sender.sendstatus(); }
    bool sendpolling() const { return m_poller.isActive(); }

    const BlockWatch& watch() const { return m_watch; }

  private Q_SLOTS:
    void SendPollerTimer();

  private:
    BlockWatch m_watch;
    BlockSearch m_search;
    BlockSender m_sender;
    QTimer m_poller;
};
