/*
 * Runs mass confirms on one worker thread that is started at the first resume() and then reused.
 * resume() sets m_requested under m_mutex and wakes the thread; run() turns that into m_running in
 * one locked step, so suspended() sees no idle gap between request and start. The history work
 * itself runs without the mutex, with m_stop passed along as its interrupt.
 */
#include "shared/plant/confirmall.h"

#include "shared/model/zvdatetime.h"

#include <QLocale>
#include <QTime>

#include <algorithm>

namespace {

// The PC's time format without its time-zone part: a duration has no zone.
QString durationFormat() {
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        // Apostrophes enclose literal text, in which a t is kept; "HH:mm:ss t" becomes "HH:mm:ss"
        // after the trim.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            result += c;
    }
    return result.trimmed();
}

} // namespace

ConfirmAll::ConfirmAll(const QString& dbdir, DoneHandler onDone, const ConfirmOptions& options)
    : m_path(masterHistoryPath(dbdir)), m_onDone(std::move(onDone)), m_options(options) {}

ConfirmAll::~ConfirmAll() {
    {
        // Setting the flag under the mutex keeps the worker from testing it just before and then
        // missing the notification.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool ConfirmAll::resume() {
    {
        const std::lock_guard lock(m_mutex);
        if (m_requested || m_running)
            return false;
        m_requested = true;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_all();
    return true;
}

bool ConfirmAll::suspended() const {
    const std::lock_guard lock(m_mutex);
    return !m_requested && !m_running;
}

ConfirmResult ConfirmAll::result() const {
    const std::lock_guard lock(m_mutex);
    return m_result;
}

QString ConfirmAll::resulttext() const {
    const std::lock_guard lock(m_mutex);
    return m_result.text;
}

QString ConfirmAll::durationText(std::chrono::milliseconds elapsed) {
    // A QTime stays within one day, so a longer run shows as the day's last millisecond; 65000 ms
    // gives one minute and five seconds past midnight.
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(
        std::min<std::chrono::milliseconds::rep>(elapsed.count(), msecsPerDay - 1)));
    return QLocale::system().toString(time, durationFormat());
}

void ConfirmAll::run() {
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_requested || m_stop; });
            if (m_stop)
                return;
            m_requested = false;
            m_running = true;
        }
        const auto started = std::chrono::steady_clock::now();
        ConfirmResult result;
        result.counts = confirmhistory(m_path, m_options, &m_stop);
        result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
        result.text = durationText(result.elapsed);
        // The handler learns of the run before the caller can see the worker rest, so a window
        // that polls suspended() never misses it.
        if (m_onDone)
            m_onDone(result);
        // The handler ran without this mutex and with m_running still true: inside it, resume()
        // returns false and result() still gives the run before.
        const std::lock_guard lock(m_mutex);
        m_result = result;
        m_running = false;
    }
}
