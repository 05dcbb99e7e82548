/*
 * Passes calls from other threads to a worker object that lives on a thread of its own. The worker
 * is moved there at construction, started by StartMessenger and fed through queued calls; stop()
 * takes it away, after which post() does nothing. The mutex guards the worker pointer and the
 * started flag.
 */
#include "apps/main/messenger.h"

#include "apps/main/messengerworker.h"

TMessenger::TMessenger(MessengerOptions options)
    : m_worker(new MessengerWorker(std::move(options), m_counts, m_stopping)) {
    m_thread.setObjectName(QStringLiteral("TMessenger"));
    m_worker->moveToThread(&m_thread);
}

TMessenger::~TMessenger() { stop(); }

template <typename Call> void TMessenger::post(Call call) {
    std::lock_guard lock(m_mutex);
    // The queued call carries its own copy of the arguments, so the caller's record may be gone
    // when it runs.
    if (m_worker != nullptr && !m_stopping)
        QMetaObject::invokeMethod(
            m_worker, [w = m_worker, call] { call(*w); }, Qt::QueuedConnection);
}

void TMessenger::StartMessenger() {
    {
        std::lock_guard lock(m_mutex);
        if (m_started || m_stopping)
            return;
        m_started = true;
        m_thread.start();
    }
    post([](MessengerWorker& worker) { worker.start(); });
}

void TMessenger::TriggerErrorMail(int kind) {
    post([kind](MessengerWorker& worker) { worker.trigger(kind); });
}

void TMessenger::QueueArrivalMail(const transport& record) {
    post([record](MessengerWorker& worker) { worker.queueArrival(record); });
}

void TMessenger::stop() {
    MessengerWorker* worker = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // A second stop(), such as the destructor's after an explicit one, finds null here and
        // returns.
        std::swap(worker, m_worker);
    }
    if (worker == nullptr)
        return;
    // The worker's timers belong to its thread, so it is deleted there; a send under way sees
    // the stop flag and ends.
    if (m_thread.isRunning()) {
        QObject::connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
        m_thread.quit();
        m_thread.wait();
    } else {
        delete worker;
    }
}
