#include "apps/tools/relaunch/relaunchcountdown.h"
#include "apps/tools/relaunch/ui/relaunchmain.h"
#include "platform/programfolder.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelva 2.0 Relaunch"));

    RelaunchCountdown countdown(programFolder());
    TRelaunchMain window(countdown);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
