/*
 * Tests whether an OpenGL context can be created and made current, and provides the small event
 * loop that runs when there is none. That loop ends by the message box or by a timer that watches
 * the main program.
 */
#include "apps/view3d/ui/nodrawing.h"

#include "apps/view3d/view3dlog.h"
#include "shared/link/mainprogramwatch.h"
#include "shared/link/zvsettings.h"
#include "shared/services/ui/notices.h"

#include <QApplication>
#include <QMessageBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTimer>

bool openGlAvailable() {
    QOpenGLContext context;
    context.setFormat(QSurfaceFormat::defaultFormat());
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    // The surface takes the format the context really got, which may differ from the requested
    // one; making a context current needs compatible formats.
    surface.setFormat(context.format());
    surface.create();
    return context.makeCurrent(&surface);
}

int runWithoutDrawing() {
    const QString text = QStringLiteral("3D drawing is not available: this display gives no "
                                        "OpenGL context. The 3D view ends.");
    Notices notices(view3dLog);
    // If no box is returned, the watchdog below is what ends the loop.
    if (QMessageBox* box = notices.show(text))
        QObject::connect(box, &QMessageBox::finished, qApp, &QCoreApplication::quit);
    TSettings settings;
    settings.initdirs();
    MainProgramWatch mainProgram(settings.record().dirs.localdir);
    // The timer and the watch it captures by reference live on this stack frame, which lasts as
    // long as exec runs.
    QTimer watchdog;
    watchdog.setInterval(1000);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [&mainProgram] {
        if (mainProgram.gone())
            QCoreApplication::quit();
    });
    watchdog.start();
    return QCoreApplication::exec();
}
