#pragma once

#include "shared/link/sendfile.h"
#include "shared/link/sendfilefinder.h"
#include "shared/model/canmsg20.h"
#include "shared/model/resultcodes.h"

#include <QString>

#include <array>
#include <cstdint>
#include <mutex>

// What sendcan does with a telegram it could not write.
enum class SendFailure : uint8_t {
    KeepQueued, // it stays queued and goes out, before any later telegram, with the next flush
    // It is taken back out of the queue. For commands an operator gives by hand: one that failed
    // must not reach the plant later, when nobody expects it any more.
    Drop,
};

// The send queue of a program: every telegram for the plant goes through it into the newest send
// file in "CAN-Data", from where the gateway puts it on the serial line of its zone. A program
// holds one queue and hands it to every part that sends; all calls may come from any thread, since
// one lock serialises the queue, its send file and its search.
class SendQueue {
  public:
    static constexpr int capacity = 128;

    // The shared data folder, with or without a trailing separator; empty stands for the current
    // directory.
    explicit SendQueue(const QString& dataFolder);
    // Telegrams still queued are lost with the queue; they are reported.
    ~SendQueue();
    SendQueue(const SendQueue&) = delete;
    SendQueue& operator=(const SendQueue&) = delete;

    // Queues a copy of record and, with flush or once the queue is full, appends every queued
    // telegram to the newest send file in one write, each with its own offset in its position
    // word. Results:
    // - Done: queued, and with a flush on file; after a flush the caller's position word holds
    //   the end of its own record (the file's size after the write), otherwise it is unchanged.
    // - Refused: the data length is beyond its line form's limit (nothing queued); or the queue
    //   is full and cannot be flushed (nothing queued); or there is no send file or no "CAN-Data"
    //   folder, or the write failed. In the last cases the telegram stays queued unless onFailure
    //   is Drop, so with KeepQueued it may still reach the plant later, with the next successful
    //   flush of any caller.
    // - NotOpen: the newest send file cannot be opened or locked; the telegram stays queued
    //   unless onFailure is Drop.
    // The caller's record changes only on Done.
    ZvResult sendcan(canmsg20& record, bool flush, SendFailure onFailure = SendFailure::KeepQueued);
    // The search over the send files (First, Next or Last), with the queue's own remembered name.
    ZvResult findsendcan(SendFindMode mode, QString& path);
    // Closes the send file that a flush of a full queue leaves open.
    void closesendfile();

    int queued() const;
    // Losses, each also reported in the log category "zelva.sendqueue" as it happens: telegrams
    // refused because the queue was full, telegrams dropped by Drop, and torn records that a
    // crashed writer had left at the end of a send file and a flush replaced.
    uint64_t refusedfull() const;
    uint64_t dropped() const;
    uint64_t torntails() const;

  private:
    struct Flushed {
        ZvResult result = ZvResult::Refused;
        uint32_t end = 0;
    };
    Flushed flush();
    void keepUnwritten(int written);

    mutable std::mutex m_mutex;
    std::array<canmsg20, capacity> m_table{};
    int m_count = 0;
    SendFileFinder m_finder;
    SendFile m_file;
    uint64_t m_refusedFull = 0;
    uint64_t m_dropped = 0;
    uint64_t m_tornTails = 0;
};
