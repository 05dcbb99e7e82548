#pragma once

#include <QDateTime>
#include <QString>

// Sample requests that could not be booked are never dropped silently: each one is appended as
// a line to "DravikIF_failures.log" in the local data directory, with the time of the attempt,
// the bottle, the request time and the reason, so that the plant can book it by hand.
class FailureLog {
  public:
    static constexpr char16_t fileName[] = u"DravikIF_failures.log";

    explicit FailureLog(const QString& localdir);
    // False when the line could not be written (a warning says so).
    bool append(const QDateTime& now, const QString& bottle, const QString& requestTime,
                const QString& reason) const;
    const QString& path() const { return m_path; }

  private:
    QString m_path;
};
