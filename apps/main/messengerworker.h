#pragma once

#include "apps/main/messenger.h"
#include "apps/main/messengerchecks.h"
#include "apps/main/messengerqueue.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

class StatusFiles;
class TSettings;
class TSetup;

// The messenger's side on its own thread: everything here runs there.
class MessengerWorker : public QObject {
  public:
    MessengerWorker(MessengerOptions options, MessengerCounts& counts,
                    const std::atomic<bool>& stopping);
    ~MessengerWorker() override;

    void start();
    void trigger(int kind);
    void queueArrival(const transport& record);

  private:
    void zoneCheck();
    void deviceCheck();
    // Sends the mail of a check that found something new, or goes idle.
    void finishCheck(QTimer& timer, const ErrorCheckResult& result,
                     const std::function<void(uint16_t)>& forget);
    void goIdle(QTimer& timer);
    void arrivalStep();
    bool sendArrivalMail(const transport& record, int stage);
    // True when the mail is done: sent, or nothing to send (no server set, an address refused).
    bool sendMail(const QString& recipient, const QString& subject, const QStringList& lines);
    properties readSettings();

    MessengerOptions m_options;
    MessengerCounts& m_counts;
    const std::atomic<bool>& m_stopping;
    bool m_started = false;
    properties m_settings;
    std::unique_ptr<TSettings> m_ownSettings;
    std::unique_ptr<TSetup> m_setup;
    std::unique_ptr<StatusFiles> m_status;
    ErrorChecks m_checks;
    ArrivalQueue m_queue;
    QTimer m_zoneTimer;
    QTimer m_deviceTimer;
    QTimer m_arrivalTimer;
    QTimer m_setupTimer;
    uint64_t m_failedInRun = 0;
    QString m_lastFailureKind;
};
