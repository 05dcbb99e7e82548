// ZV20Panora, the 3D plant view: started by the main program, it ends itself once the main
// program is gone.
#include "apps/view3d/ui/nodrawing.h"
#include "apps/view3d/ui/view3dmain.h"
#include "apps/view3d/view3dlog.h"
#include "shared/services/language.h"
#include "shared/services/ui/notices.h"

#include <QApplication>
#include <QSurfaceFormat>

int main(int argc, char* argv[]) {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);
    setprogramname(QStringLiteral("Zelva 2.0 Panora"));
    Notices notices(view3dLog);
    TLanguage::instance().setNoticeHandler(notices.handler());
    if (!openGlAvailable())
        return runWithoutDrawing();

    TMain main;
    QObject::connect(&main, &TMain::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    main.show();
    main.activateWindow();
    return app.exec();
}
