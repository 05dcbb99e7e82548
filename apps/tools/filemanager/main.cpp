/*
 * Starts the clean-up tool: reads settings and language, builds the worker, the sequence and the
 * window on top of each other, then runs the event loop.
 */
#include "apps/tools/filemanager/cleanupsequence.h"
#include "apps/tools/filemanager/cleanupworker.h"
#include "apps/tools/filemanager/filemanagerstart.h"
#include "apps/tools/filemanager/logcleanup.h"
#include "apps/tools/filemanager/ui/filemanagermain.h"
#include "shared/link/zvsettings.h"
#include "shared/services/language.h"
#include "shared/services/ui/notices.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    setprogramname(QStringLiteral("Zelva for Windows - Filemanager"));

    TLanguage& language = TLanguage::instance();
    TSettings settings(language);
    const FileManagerStart start = filemanagerstart(settings, language);

    // Each object below refers to one above it, so the order of declaration matters: they are
    // destroyed in reverse, and the worker waits for its thread while cleanup still exists.
    const logcleanup::LogCleanup cleanup(start.dataFolder);
    CleanupWorker worker(cleanup);
    CleanupSequence sequence(worker, language);
    TFileManagerMain window(sequence, language, [&worker] { worker.stop(); });
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
