#pragma once

#include "shared/link/properties.h"
#include "shared/model/transport.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

class MessengerWorker;

// The rhythm of the messenger. The program keeps the defaults; tests shorten them.
struct MessengerTiming {
    std::chrono::milliseconds firstCheck{10000}; // first error check after its trigger
    std::chrono::milliseconds recheck{600000};   // later checks after their trigger
    std::chrono::milliseconds retry{1000};       // an error mail that was not sent
    std::chrono::milliseconds arrivalStep{500};  // one attempt of the arrival queue
    std::chrono::milliseconds setupReload{900000};
};

struct MessengerOptions {
    // The settings, read again before every mail; called on the messenger's thread only. Empty:
    // a settings object of the messenger's own reads "ZV2X.ini" and the setup file.
    std::function<properties()> settings;
    bool verifyCertificate = true;
    std::chrono::seconds sendTimeout{30};
    MessengerTiming timing;
};

// What the messenger did so far, for the program's status and for tests.
struct MessengerCounts {
    std::atomic<uint64_t> sent{0};
    std::atomic<uint64_t> failedAttempts{0}; // tried again later
    std::atomic<uint64_t> refused{0};        // unusable server or address: not sent, not retried
    std::atomic<uint64_t> arrivalsGivenUp{0};
    std::atomic<uint64_t> arrivalsDropped{0}; // the arrival queue was full
};

// The main program's e-mail notifications on the online PC: zone and device error mails to the
// configured error address and arrival notifications to the users concerned. Checks, mails and
// the SMTP dialogue run on a thread of the messenger's own, which owns the timers, the reported
// flags and the arrival queue, so neither a slow server nor a scan of the status files holds the
// window or the plant side. Every call below may come from any thread and never waits for a mail.
class TMessenger {
  public:
    explicit TMessenger(MessengerOptions options = {});
    ~TMessenger();
    TMessenger(const TMessenger&) = delete;
    TMessenger& operator=(const TMessenger&) = delete;

    // Takes the settings, loads users and devices and starts the messenger's thread; later calls
    // do nothing. Until then triggers and arrivals are ignored.
    void StartMessenger();
    // Kind 1 asks for a zone error check, kind 2 for a device error check; triggers that come
    // while a check of that kind is pending fold into it. Nothing happens with error mails off.
    void TriggerErrorMail(int kind);
    // A completed transport that asked for arrival notification.
    void QueueArrivalMail(const transport& record);
    // Ends a mail under way and the thread; pending mails are not sent. Called by the destructor.
    void stop();

    const MessengerCounts& counts() const { return m_counts; }

  private:
    // Posts a call to the worker unless the messenger stops.
    template <typename Call> void post(Call call);

    MessengerCounts m_counts;
    std::atomic<bool> m_stopping{false};
    // Guards the worker pointer: calls from other threads post while stop() takes it away.
    std::mutex m_mutex;
    bool m_started = false;
    QThread m_thread;
    MessengerWorker* m_worker;
};
