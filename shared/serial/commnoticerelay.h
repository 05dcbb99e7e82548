#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

class TZComm;

// Gathers the data notices of the ports that one thread owns into few wake-ups of that thread.
// The first notice after a quiet spell is delivered at once; while lines keep coming, the
// notices of all ports are delivered together once per holdTime. Sixteen busy lines then cost
// the owner a few hundred wake-ups a second instead of one per arriving line, and no notice
// waits longer than holdTime, which is short beside the time a line takes on the wire.
//
// Lives on the thread that owns the ports and must outlive them; ports post from their waiting
// threads.
class CommNoticeRelay : public QObject {
  public:
    static constexpr std::chrono::milliseconds holdTime{3};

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
    enum class State { Idle, Posted, Holding };

    void deliver();

    std::mutex m_mutex;
    std::vector<Notice> m_waiting;
    std::vector<Notice> m_delivering;
    State m_state = State::Idle;
    QTimer m_hold;
};
