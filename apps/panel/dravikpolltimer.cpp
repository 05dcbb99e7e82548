#include "apps/panel/dravikpolltimer.h"

#include <QTimer>

DravikQtTimer::DravikQtTimer(std::function<void()> tick, QObject* parent)
    : QObject(parent), m_timer(new QTimer(this)) {
    connect(m_timer, &QTimer::timeout, this, std::move(tick));
}

void DravikQtTimer::setInterval(std::chrono::milliseconds interval) {
    // A running QTimer starts anew with the new period, as the poll pause needs.
    m_timer->setInterval(interval);
}

std::chrono::milliseconds DravikQtTimer::interval() const { return m_timer->intervalAsDuration(); }

void DravikQtTimer::start() { m_timer->start(); }

void DravikQtTimer::stop() { m_timer->stop(); }

bool DravikQtTimer::isActive() const { return m_timer->isActive(); }
