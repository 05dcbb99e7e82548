// Zelva20: the main control program of the plant.
#include "apps/main/ui/zelva20windows.h"
#include "platform/programfolder.h"
#include "platform/terminationsignals.h"
#include "shared/services/language.h"
#include "shared/services/ui/notices.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    setprogramname(QStringLiteral("Zelva 2.0"));
    QApplication::setQuitOnLastWindowClosed(false);
    Zelva20Windows windows(programFolder(), TLanguage::instance());
    // A failed language load must not hold the start-up either.
    TLanguage::instance().setNoticeHandler(windows.notices().handler());
    // A stop by the system or Ctrl+C at the console takes the way of the bar's close without its
    // question: plant side stopped, files closed, the gateway told to close, placements saved.
    TerminationSignals stopSignals;
    QObject::connect(&stopSignals, &TerminationSignals::terminationRequested, &windows, [&windows] {
        if (windows.program().FormCloseQuery())
            QCoreApplication::exit(0);
    });
    windows.start();
    return app.exec();
}
