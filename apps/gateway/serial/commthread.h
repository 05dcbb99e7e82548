#pragma once

#include <QThread>

#include <atomic>
#include <functional>

// The waiting thread of one open port. It sleeps in poll() on the port and on a wake-up pipe,
// and when characters arrive it calls `notify`, which runs on this thread and must only post
// to the owner's thread. One notice at a time: after a notice the thread stops looking at the
// port until the owner has taken the notice and read the port, so a burst costs one notice and
// a slow handler never finds a pile of them waiting.
//
// Life cycle: constructed (not running), start() (at low priority), Terminate(), destroyed by
// its owner, which waits for the end; the thread never frees itself.
class TCommThread : public QThread {
  public:
    TCommThread(int port, std::function<void()> notify);
    ~TCommThread() override;
    TCommThread(const TCommThread&) = delete;
    TCommThread& operator=(const TCommThread&) = delete;

    // False when the wake-up pipe could not be made; such a thread must not be started.
    bool isReady() const { return m_wake[0] >= 0; }
    // Asks the thread to end; it leaves its wait at once.
    void Terminate();

    // Owner's thread: a posted notice has arrived. False for one that is not outstanding.
    bool noticeTaken();
    // Owner's thread: the port has been read since the notice; watch it again.
    void portRead();

  protected:
    void run() override;

  private:
    enum class Notice { None, Posted, Taken };

    void wake();
    void drainWake();

    int m_port;
    std::function<void()> m_notify;
    int m_wake[2] = {-1, -1};
    std::atomic<Notice> m_notice{Notice::None};
};
