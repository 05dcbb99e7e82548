#pragma once

// What the monitor's window tests share: the settings of a plant PC and waiting for the event loop.
#include "tests/monitor/plantsettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>

#include <functional>

namespace monitortest {

// Runs the event loop until the condition holds; false after the time-out. Events are processed
// at least once, however late this thread gets to run.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 3000) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (condition())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (clock.elapsed() > milliseconds)
            return condition();
    }
}

// A key as the user types it into the widget that has the focus.
inline void press(QWidget& target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&target, &event);
}

} // namespace monitortest
