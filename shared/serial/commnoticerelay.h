#pragma once

#include <QObject>

#include <cstdint>
#include <mutex>
#include <vector>

class TZComm;

// Gathers the data notices of the ports that one thread owns into few wake-ups of that thread,
// without holding any notice back: the first notice wakes the owner at once, and every notice
// that comes in before the owner gets to run goes out in that same wake-up. A notice that comes in
// while the owner delivers wakes it once more, right after. A busy owner therefore wakes once per
// batch of notices, and no notice waits longer than the owner's thread takes to get to it.
//
// Lives on the thread that owns the ports and must outlive them; ports post from their waiting
// threads.
class CommNoticeRelay : public QObject {
  public:
    explicit CommNoticeRelay(QObject* parent = nullptr);

    // Any thread: the port has a notice for its connection.
    void post(TZComm* port, uint64_t connection);
    // Owner's thread: drops every notice of the port, delivered or not yet.
    void forget(const TZComm* port);

  private:
    struct Notice {
        TZComm* port;
        uint64_t connection;
    };

    void deliver();

    std::mutex m_mutex;
    std::vector<Notice> m_waiting;
    std::vector<Notice> m_delivering;
    bool m_wakeUpPosted = false;
};
