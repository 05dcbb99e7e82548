/*
 * Sends a block as start, data and end telegrams and moves on with the replies it finds in the
 * message log. sendblock queues the start; each tick then reads the new log records, where an
 * accepting reply sets off the data and end telegrams and a completing reply ends the transfer.
 * m_step decides which reply is expected, while m_polling tells the caller whether to go on
 * ticking. The private helpers lock nothing themselves and rely on sendblock or tick holding the
 * mutex.
 */
#include "shared/plant/blocksender.h"

#include "shared/link/sendqueue.h"
#include "shared/model/blocktelegrams.h"
#include "shared/model/deviceid.h"
#include "shared/plant/plantlog.h"

#include <algorithm>

using namespace blocktransfer;

BlockSender::BlockSender(SendQueue& queue, const QString& dbdir, Clock clock)
    : m_queue(queue), m_clock(std::move(clock)) {
    m_log.init(dbdir);
}

BlockSender::Clock BlockSender::steadyClock() {
    return [] { return std::chrono::steady_clock::now(); };
}

bool BlockSender::sendblock(const blockrecord& block) {
    const std::lock_guard lock(m_mutex);
    if (m_polling)
        return false;
    m_block = block;
    // Raised even if the start then fails, so late replies to an earlier block do not match the
    // new one. The counter is one byte and goes from 255 to 0.
    ++m_counter;
    m_status = BlockSendStatus::Accepted;
    startTransfer();
    // True means taken, not sent: startTransfer may already have set Failed, in which case
    // polling() is false and no tick is needed.
    return true;
}

BlockSendStatus BlockSender::sendstatus() const {
    const std::lock_guard lock(m_mutex);
    return m_status;
}

bool BlockSender::polling() const {
    const std::lock_guard lock(m_mutex);
    return m_polling;
}

uint8_t BlockSender::blockcounter() const {
    const std::lock_guard lock(m_mutex);
    return m_counter;
}

canmsg20 BlockSender::telegram(uint8_t command, uint8_t receiver, uint8_t kind,
                               uint8_t length) const {
    canmsg20 m{};
    m.zone = m_block.zone;
    m.sender = pcAddress;
    m.receiver = receiver;
    m.command = command;
    m.length = length;
    m.kind = kind;
    m.flags = canFlagExtended;
    return m;
}

bool BlockSender::send(canmsg20 record, bool flush) {
    // A telegram of a transfer that failed must not reach the device later, when nobody follows
    // its replies any more.
    return m_queue.sendcan(record, flush, SendFailure::Drop) == ZvResult::Done;
}

void BlockSender::startTransfer() {
    m_started = m_clock();
    // Replies count only from here on.
    canmsg20 last{};
    // Moves the reader to the end of the log. This has to come before the start is sent, or a
    // quick reply could be jumped over.
    if (m_log.readcan(last, CanReadMode::Last) != ZvResult::Done) {
        qCWarning(lcPlant) << "block" << m_counter << "not sent: the message log cannot be read";
        finish(BlockSendStatus::Failed);
        return;
    }
    canmsg20 start = telegram(commandStart, m_block.address, canKindNormal, 6);
    start.data[0] = m_block.zone;
    start.data[1] = m_counter;
    start.data[2] = startToAll;
    start.data[3] = m_block.kind;
    start.data[4] = 0;
    start.data[5] = m_block.length;
    if (!send(start, true)) {
        qCWarning(lcPlant) << "block" << m_counter << "not sent: its start telegram was refused";
        finish(BlockSendStatus::Failed);
        return;
    }
    m_step = Step::WaitAccept;
    m_status = BlockSendStatus::Sent;
    m_polling = true;
}

void BlockSender::sendData() {
    uint16_t sum = 0;
    // A block of length 0 skips the loop and sends only the end telegram, with sum 0.
    for (int from = 0; from < m_block.length; from += dataPerTelegram) {
        const int count = std::min(dataPerTelegram, m_block.length - from);
        canmsg20 data =
            telegram(commandData, broadcastAddress, dataKind, static_cast<uint8_t>(count));
        for (int k = 0; k < count; ++k) {
            data.data[k] = m_block.data[from + k];
            // At most 255 bytes of 255 add up to 65025, so the 16-bit sum cannot wrap.
            sum = static_cast<uint16_t>(sum + data.data[k]);
        }
        // Queued only: the end's flush puts the whole block into the send file in one write.
        if (!send(data, false)) {
            fail("a data telegram was refused");
            return;
        }
    }
    canmsg20 end = telegram(commandEnd, m_block.address, canKindNormal, 4);
    end.data[0] = m_block.zone;
    end.data[1] = m_counter;
    // High byte first: a sum of 65025 (0xFE01) goes out as 0xFE, then 0x01.
    end.data[2] = static_cast<uint8_t>(sum >> 8);
    end.data[3] = static_cast<uint8_t>(sum);
    if (!send(end, true)) {
        fail("its end telegram was refused");
        return;
    }
    m_step = Step::WaitComplete;
}

void BlockSender::onReply(uint8_t code) {
    if (m_step == Step::WaitAccept) {
        if (code == replyAccepted)
            sendData();
        else
            fail("the device refused its start");
    } else if (m_step == Step::WaitComplete) {
        if (code == replyComplete)
            finish(BlockSendStatus::Complete);
        else
            fail("the device refused the block");
    }
}

void BlockSender::readReplies() {
    canmsg20 record{};
    // The step is tested again before each read because onReply can change it. After an accepting
    // reply the loop goes on in WaitComplete; after a final one it leaves the remaining records
    // unread.
    while ((m_step == Step::WaitAccept || m_step == Step::WaitComplete) &&
           m_log.readcan(record, CanReadMode::Next) == ZvResult::Done) {
        // A reply carries the block counter in data[1], so one meant for an earlier block is
        // passed over.
        if (record.command == commandReply && record.receiver == pcAddress &&
            record.sender == m_block.address && record.data[1] == m_counter)
            onReply(record.data[2]);
    }
}

void BlockSender::tick() {
    const std::lock_guard lock(m_mutex);
    switch (m_step) {
    case Step::Idle:
        return;
    case Step::Failed:
        // Publishes a failure that fail() only noted, and stops the polling.
        finish(BlockSendStatus::Failed);
        return;
    case Step::WaitAccept:
    case Step::WaitComplete:
        readReplies();
        // Replies are read before the clock is checked, so one already in the log counts even if
        // the tick comes late. The time runs from the start telegram and is not renewed by the
        // accepting reply.
        if ((m_step == Step::WaitAccept || m_step == Step::WaitComplete) &&
            m_clock() - m_started > replyTimeout)
            fail("no reply in time");
        return;
    }
}

// Leaves m_polling set, so the caller ticks once more and sendblock refuses a new block until that
// tick has published the failure.
void BlockSender::fail(const char* why) {
    qCWarning(lcPlant).noquote() << QStringLiteral("block %1 to device %2 of zone %3 failed: %4")
                                        .arg(m_counter)
                                        .arg(m_block.address)
                                        .arg(m_block.zone)
                                        .arg(QLatin1StringView(why));
    // The status turns to failed with the next tick.
    m_step = Step::Failed;
}

void BlockSender::finish(BlockSendStatus status) {
    m_status = status;
    m_step = Step::Idle;
    m_polling = false;
}
