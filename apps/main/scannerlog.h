#pragma once

#include <QLoggingCategory>
#include <QString>

#include <cstdint>

// Scanner threads that end or restart, and records of the scanners that do not reach their files.
Q_DECLARE_LOGGING_CATEGORY(scannerCategory)

// Counts what one kind of write loses. While the writes keep failing only the first loss is
// reported; the next success reports how many were lost meanwhile.
class LossCount {
  public:
    explicit LossCount(const char* what) : m_what(what) {}

    void lost(const QString& detail);
    void done();
    uint64_t total() const { return m_total; }

  private:
    const char* m_what;
    uint64_t m_total = 0;
    uint64_t m_inRun = 0;
};
