#pragma once

#include "shared/link/linklogreader.h"
#include "shared/model/blockrecord.h"
#include "shared/model/canmsg20.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

class SendQueue;

// The send status of the block transfer, as sendstatus reports it.
enum class BlockSendStatus : uint8_t {
    None = 0,     // no block sent yet
    Accepted = 1, // taken by sendblock, start not yet sent
    Complete = 2, // the device received the block complete
    Sent = 3,     // start sent, waiting for the replies
    Failed = 5,   // refused, a wrong reply, no reply in time, or the log could not be read
};

// Sends one block from the PC to a device through the send queue and follows the device's
// replies in the message log: the start, and once the device accepts it (reply 17) the data
// telegrams and the end; reply 33 completes the transfer. No reply within 4.32 seconds of the
// start, or any other reply code, fails it. One transfer at a time.
//
// The caller drives it: tick() every 50 ms while polling() is true (TBlockTrans does that with
// its SendPoller timer). Every call runs under the sender's own lock. The time-out runs on a
// monotonic clock, so a PC clock set while a block is under way neither fails nor prolongs it.
class BlockSender {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds replyTimeout{4320};

    // The shared data folder (for the sender's own log reader) and the program's send queue.
    BlockSender(SendQueue& queue, const QString& dbdir, Clock clock = steadyClock());

    static Clock steadyClock();

    // Takes the block (zone, address of the destination device, kind, length and data), raises
    // the block counter, sets status Accepted and runs the first step at once. False, leaving
    // the running transfer alone, while a transfer is under way.
    bool sendblock(const blockrecord& block);
    BlockSendStatus sendstatus() const;
    // True while a transfer needs its ticks.
    bool polling() const;
    // One step of the transfer (the SendPoller timer).
    void tick();

    // Counter of the blocks sent since the start; the first block carries 1.
    uint8_t blockcounter() const;

  private:
    enum class Step { Idle, WaitAccept, WaitComplete, Failed };

    void startTransfer();
    void readReplies();
    void onReply(uint8_t code);
    void sendData();
    bool send(canmsg20 record, bool flush);
    void fail(const char* why);
    void finish(BlockSendStatus status);
    canmsg20 telegram(uint8_t command, uint8_t receiver, uint8_t kind, uint8_t length) const;

    SendQueue& m_queue;
    Clock m_clock;
    mutable std::mutex m_mutex;
    LinkLogReader m_log;
    blockrecord m_block{};
    uint8_t m_counter = 0;
    std::chrono::steady_clock::time_point m_started{};
    Step m_step = Step::Idle;
    bool m_polling = false;
    BlockSendStatus m_status = BlockSendStatus::None;
};
