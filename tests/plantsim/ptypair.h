#pragma once

#include <QString>

// One simulated serial line: a pseudo-terminal pair in raw mode. The plant side keeps the master;
// the program under test opens the slave by its device path. The slave stays open here as well,
// so that the line survives the program closing and reopening its port.
class PtyPair {
  public:
    // Throws std::system_error when no pair can be opened.
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return m_master; }
    QString devicePath() const { return m_path; }

  private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};
