#pragma once

#include <QCoreApplication>

#include <chrono>
#include <thread>

// One application for the whole test program, for the event loop that queued calls from the
// scanner threads need; never destroyed, like the GUI tests' application.
inline QCoreApplication& coreApplication() {
    static int argc = 1;
    static char name[] = "main_scanner_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// Runs the event loop until done() holds; false when it does not within `limit`.
template <typename Done>
bool runUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    coreApplication();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
