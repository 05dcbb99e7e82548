#pragma once

#include <QString>
#include <QStringList>

// Collects the warnings of one log category while it lives, in place of printing them. One at a
// time per process.
class CapturedWarnings {
  public:
    explicit CapturedWarnings(const char* category);
    ~CapturedWarnings();
    CapturedWarnings(const CapturedWarnings&) = delete;
    CapturedWarnings& operator=(const CapturedWarnings&) = delete;

    QStringList messages() const;
};
