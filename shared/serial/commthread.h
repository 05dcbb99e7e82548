#pragma once

#include <QByteArray>
#include <QThread>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// Names one line handed to TZComm::queueLine; a port counts its lines from 1 and never gives a
// number twice, not even across a close and a reopen.
enum class LineId : quint64 {};

// The waiting thread of one open port. It sleeps in poll() on the port and on a wake-up pipe,
// reads what arrives into the port's receive queue at once, and calls `notify` (on this thread;
// it must only post to the owner's thread) when the queue has something the owner has not been
// told of. One notice at a time: the next comes only after the owner has taken from the queue,
// so a burst costs one notice and a slow owner never finds a pile of them waiting.
//
// Reading here rather than on the owner's thread is what keeps a busy line cheap: one wake-up
// and one read per arrival, and the owner is free to take several ports' notices in one of its
// own wake-ups. Without a hand-on character, what arrives is read and told at once. With one,
// the owner is told at once of a read that brings that character (the end of the line it waits
// for); bytes without it are held back until the character comes or its quiet time has passed
// since the first of them arrived, and meanwhile the thread reads only every gatherTime. A line
// that comes one character at a time then wakes the owner about once, not once per character,
// and a line that never ends, or binary data, still reaches the owner within the quiet time.
// The queue holds at most maxQueued bytes;
// beyond that the thread leaves the port alone until the owner takes from it, so the driver's
// queue and its flow control take over.
//
// The thread also writes the port's send queue, so that a line held by flow control or by a
// vanished adapter holds only this thread, never the owner that serves other ports. Lines go
// out one after the other, each whole: a line counts as written once the driver has taken its
// last byte, and as failed when that has not happened by its deadline, which starts when the
// line reaches the head of the queue, or at once when the line has gone. A line queued with
// noDeadline waits for the port as long as the line is there: flow control may hold it for any
// time, and it still goes out whole. The outcome of every line goes into an outcome list, and
// `notify` tells the owner of it as it does of arriving bytes.
//
// Life cycle: constructed (not running), start() (at low priority), Terminate(), destroyed by
// its owner, which waits for the end; the thread never frees itself. Lines still queued at the
// end are dropped unreported.
class TCommThread : public QThread {
  public:
    static constexpr qsizetype maxQueued = 64 * 1024;
    // The send queue's bounds: a line beyond either one is refused.
    static constexpr qsizetype maxQueuedLines = 64;
    static constexpr qsizetype maxQueuedLineBytes = 64 * 1024;
    // How long received bytes without the hand-on character wait at most before the owner is
    // told of them, unless the owner says otherwise: short beside a line's time on the wire,
    // long beside one character's (0.26 ms at 38400 baud).
    static constexpr std::chrono::milliseconds defaultQuietTime{1};
    // After a read whose bytes are held, the thread lets the line gather this long (never past
    // the quiet time) before it reads again: a port that hands over every character by itself
    // (a pseudo-terminal, a UART without FIFO) would otherwise wake the thread for each one.
    // About a character and a half at 38400 baud: the line end waits a fifth of a millisecond
    // on average, and the thread wakes half as often.
    static constexpr std::chrono::microseconds gatherTime{400};
    // The allowance of a line that has no deadline.
    static constexpr std::chrono::milliseconds noDeadline = std::chrono::milliseconds::max();

    // The character whose arrival is told at once, and how long bytes without it may wait.
    struct HandOn {
        char character;
        std::chrono::milliseconds quietTime = defaultQuietTime;
    };

    struct LineOutcome {
        LineId id;
        bool written;
        // For a failed line: how many of its bytes went, or are still to go, out on the line.
        qsizetype bytesOut;
    };

    // Without `handOn` every read is told at once.
    TCommThread(int port, std::function<void()> notify,
                std::optional<HandOn> handOn = std::nullopt);
    ~TCommThread() override;
    TCommThread(const TCommThread&) = delete;
    TCommThread& operator=(const TCommThread&) = delete;

    // False when the wake-up pipe could not be made; such a thread must not be started.
    bool isReady() const { return m_wake[0] >= 0; }
    // Asks the thread to end; it leaves its wait at once.
    void Terminate();

    // Owner's thread: bytes read from the port and not yet taken.
    qsizetype queued() const;
    // Owner's thread: a posted notice has arrived. True once per notice of bytes the owner has
    // not been told of; false when the queue has been emptied since, so that nobody is told of
    // bytes already taken, and false again until the owner takes from the queue, so that an
    // outcome notice arriving meanwhile repeats nothing.
    bool noticeDue();
    // Owner's thread: moves up to n queued bytes, oldest first, into `buffer`; the count. What
    // stays queued is noticed again.
    qsizetype take(char* buffer, qsizetype n);
    // Owner's thread: drops everything queued.
    void discard();

    // Owner's thread: appends a line to the send queue; false when it is empty or would pass a
    // bound. `allowance` is how long the line may take once it is at the head of the queue, or
    // noDeadline.
    bool queueLine(LineId id, const QByteArray& line, std::chrono::milliseconds allowance);
    // Owner's thread: lines queued whose outcome is not yet known, the one being written included.
    qsizetype pendingLines() const;
    // Owner's thread: the outcomes decided since the last call, in the order of the lines.
    std::vector<LineOutcome> takeOutcomes();

    // Whether a failed line's bytes that the driver holds may be discarded: only when nothing
    // but that line's own bytes can be in the driver's output queue, and only on a device whose
    // flush stays within that queue. A pseudo-terminal's flush empties the far end's receive
    // queue, which holds lines reported written long ago.
    static bool mayFlushFailedLine(qsizetype driverQueued, qsizetype handedOver,
                                   bool flushReachesFarEnd);

  protected:
    void run() override;

  private:
    struct Outgoing {
        LineId id;
        QByteArray bytes;
        std::chrono::milliseconds allowance;
    };
    using Clock = std::chrono::steady_clock;
    // Where the write of the line at the head of the send queue stands; this thread's own.
    struct HeadLine {
        bool started = false;
        LineId id{};
        QByteArray bytes;
        qsizetype sent = 0;
        Clock::time_point deadline;
    };
    enum class DataNotice { None, Posted, Delivered };

    // One read of what the port holds into the queue; read()'s result, 0 when the queue is full.
    qint64 readPort();
    bool hasRoom() const;
    // Tells the owner of held bytes whose quiet time has passed.
    void releaseHeld();
    // When poll() must return at the latest: the head line's deadline, the end of the held
    // bytes' quiet time, the end of a gather; max() for none.
    Clock::time_point wakeBy(bool gathering) const;
    void wake();
    void drainWake();

    // Writes as much of the send queue as the port takes now; ends a line that passed its
    // deadline, and every line at once when `lineGone`. True while a line waits for the port.
    bool sendLines(bool lineGone);
    bool startHead();
    void finishHead(bool written);

    int m_port;
    std::function<void()> m_notify;
    std::optional<HandOn> m_handOn;
    int m_wake[2] = {-1, -1};
    bool m_flushReachesFarEnd = false;
    HeadLine m_head;
    // Until when the port is left to gather; this thread's own.
    Clock::time_point m_gatherUntil{};

    mutable std::mutex m_mutex;
    QByteArray m_queue;
    DataNotice m_dataNotice = DataNotice::None;
    // While queued bytes are held back from the owner: when they are told at the latest.
    std::optional<Clock::time_point> m_heldUntil;
    bool m_full = false;
    std::deque<Outgoing> m_sendQueue;
    qsizetype m_sendBytes = 0;
    std::vector<LineOutcome> m_outcomes;
    bool m_outcomeNoticeOut = false;
};
