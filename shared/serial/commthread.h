#pragma once

#include <QByteArray>
#include <QThread>

#include <functional>
#include <mutex>

// The waiting thread of one open port. It sleeps in poll() on the port and on a wake-up pipe,
// reads what arrives into the port's receive queue at once, and calls `notify` (on this thread;
// it must only post to the owner's thread) when the queue has something the owner has not been
// told of. One notice at a time: the next comes only after the owner has taken from the queue,
// so a burst costs one notice and a slow owner never finds a pile of them waiting.
//
// Reading here rather than on the owner's thread is what keeps a busy line cheap: one wake-up
// and one read per arrival, and the owner is free to gather several ports' notices into one of
// its own wake-ups. The queue holds at most maxQueued bytes; beyond that the thread leaves the
// port alone until the owner takes from it, so the driver's queue and its flow control take over.
//
// Life cycle: constructed (not running), start() (at low priority), Terminate(), destroyed by
// its owner, which waits for the end; the thread never frees itself.
class TCommThread : public QThread {
  public:
    static constexpr qsizetype maxQueued = 64 * 1024;

    TCommThread(int port, std::function<void()> notify);
    ~TCommThread() override;
    TCommThread(const TCommThread&) = delete;
    TCommThread& operator=(const TCommThread&) = delete;

    // False when the wake-up pipe could not be made; such a thread must not be started.
    bool isReady() const { return m_wake[0] >= 0; }
    // Asks the thread to end; it leaves its wait at once.
    void Terminate();

    // Owner's thread: bytes read from the port and not yet taken.
    qsizetype queued() const;
    // Owner's thread: a posted notice has arrived; false when the queue has been emptied since,
    // so that nobody is told of bytes already taken.
    bool noticeDue();
    // Owner's thread: moves up to n queued bytes, oldest first, into `buffer`; the count. What
    // stays queued is noticed again.
    qsizetype take(char* buffer, qsizetype n);
    // Owner's thread: drops everything queued.
    void discard();

  protected:
    void run() override;

  private:
    // One read of what the port holds into the queue; read()'s result, 0 when the queue is full.
    qint64 readPort();
    bool hasRoom() const;
    void wake();
    void drainWake();

    int m_port;
    std::function<void()> m_notify;
    int m_wake[2] = {-1, -1};

    mutable std::mutex m_mutex;
    QByteArray m_queue;
    bool m_noticeOut = false;
    bool m_full = false;
};
