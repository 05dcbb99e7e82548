#pragma once

#include <QApplication>

// One application for a whole test program, never destroyed: tearing it down among the other
// static objects at exit is not safe. Widgets are drawn offscreen unless the caller chose a
// platform.
inline QApplication& guiApplication() {
    static int argc = 1;
    static char name[] = "zelva_gui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}
