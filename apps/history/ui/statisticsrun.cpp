/*
 * Ties the thread's suspended state to what the window shows: start() reveals bar and button and
 * resumes the thread, and poll() reads its progress until it finds the thread suspended again, be
 * it done or stopped by the button.
 */
#include "apps/history/ui/statisticsrun.h"

#include "apps/history/statistics.h"

#include <QProgressBar>
#include <QPushButton>

StatisticsRun::StatisticsRun(Statistik& statistik, QProgressBar& bar, QPushButton& cancel,
                             Hooks hooks)
    : m_statistik(statistik), m_bar(bar), m_cancel(cancel), m_hooks(std::move(hooks)) {
    m_poller.setInterval(pollInterval);
    QObject::connect(&m_poller, &QTimer::timeout, &m_poller, [this] { poll(); });
    QObject::connect(&m_cancel, &QPushButton::clicked, &m_poller, [this] { m_statistik.stop(); });
}

bool StatisticsRun::start() {
    if (!m_statistik.suspended() || m_poller.isActive())
        return false;
    m_bar.setValue(0);
    m_bar.show();
    m_cancel.show();
    if (m_hooks.place)
        m_hooks.place();
    m_poller.start();
    return m_statistik.resume();
}

void StatisticsRun::poll() {
    m_bar.setValue(m_statistik.progress());
    if (!m_statistik.suspended())
        return;
    // The poller stops first, so that the finished hook may already call start() again.
    m_poller.stop();
    m_bar.hide();
    m_cancel.hide();
    if (m_hooks.finished)
        m_hooks.finished();
}
