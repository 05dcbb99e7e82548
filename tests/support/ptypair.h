#pragma once

#include <QByteArray>

#include <chrono>

// One simulated serial line: a pseudo-terminal pair with both ends raw. The far end (a central
// control, a test) keeps the master; the program under test opens the slave by its device
// path. The slave stays open here as well, so that the line survives the program closing and
// reopening its port, and so that its line settings can be read back.
class PtyPair {
  public:
    // Throws std::system_error when no pair can be opened.
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // Non-blocking: output to a port that nobody reads must not stall the far end.
    int master() const { return m_master; }
    int slave() const { return m_slave; }
    QByteArray path() const { return m_path; }

    // Closes the master, as a peer that goes away or an adapter that is pulled out does.
    void hangUp();

    // Writes every byte to the master; false when the master would not take them in time.
    bool send(const QByteArray& bytes);
    // Reads from the master until `count` bytes have come or `wait` has passed.
    QByteArray receive(int count, std::chrono::milliseconds wait = std::chrono::seconds(5));

  private:
    int m_master = -1;
    int m_slave = -1;
    QByteArray m_path;
};
