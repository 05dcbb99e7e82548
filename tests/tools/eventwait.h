#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <thread>

// The event loop of the tools' logic tests: one core application per test program, never
// destroyed, and a wait that lets timers and queued signals run.
inline QCoreApplication& coreApplication() {
    static int argc = 1;
    static char name[] = "zelva_tool_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                : new QCoreApplication(argc, argv);
    return *app;
}

// Runs the event loop until the condition holds; false when it still does not after `timeout`.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs the event loop for a while, whatever happens.
inline void runEvents(std::chrono::milliseconds duration) {
    waitUntil([] { return false; }, duration);
}
