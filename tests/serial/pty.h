#pragma once

#include <QByteArray>

#include <chrono>

// A pseudo-terminal pair for serial tests: the code under test opens the slave by its path,
// the test plays the far end of the line on the master.
class Pty {
  public:
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool isOpen() const { return m_master >= 0; }
    QByteArray path() const { return m_path; }
    // Our own handle on the slave, held for the pair's life: it reads back the slave's line
    // settings.
    int slave() const { return m_slave; }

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
