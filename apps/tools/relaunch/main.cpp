/*
 * Shows the relaunch countdown in a window centred on the primary screen. The countdown is
 * declared before the window built on it, so it is destroyed after it.
 */
#include "apps/tools/relaunch/relaunchcountdown.h"
#include "apps/tools/relaunch/ui/relaunchmain.h"
#include "platform/programfolder.h"
#include "shared/services/ui/notices.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    setprogramname(QStringLiteral("Zelva 2.0 Relaunch"));

    RelaunchCountdown countdown(programFolder());
    TRelaunchMain window(countdown);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
