// ZV20Sonde, the message-log monitor: started bare, as "ZV20Sonde online" by the main program,
// or as "ZV20Sonde time <days> Z<zone>" by the history viewer.
#include "apps/monitor/monitorlog.h"
#include "apps/monitor/ui/sondemain.h"
#include "shared/services/language.h"
#include "shared/services/ui/notices.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    setprogramname(QStringLiteral("Sonde"));
    Notices notices(lcMonitor);
    TLanguage::instance().setNoticeHandler(notices.handler());

    SondeOptions options;
    options.arguments = QCoreApplication::arguments().mid(1);
    TMain main(std::move(options));
    QObject::connect(&main, &TMain::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    main.show();
    main.activateWindow();
    return app.exec();
}
