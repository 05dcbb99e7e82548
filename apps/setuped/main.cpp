/*
 * Starts the setup editor: the Qt application object comes first because widgets need it, and the
 * notice handler is set before settings and main window receive the language.
 */
#include "apps/setuped/setupedlog.h"
#include "apps/setuped/ui/setupedmain.h"
#include "shared/link/zvsettings.h"
#include "shared/services/language.h"
#include "shared/services/ui/notices.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    setprogramname(QStringLiteral("Zelva Setup Editor"));
    Notices notices(lcSetupEd);
    TLanguage& language = TLanguage::instance();
    language.setNoticeHandler(notices.handler());
    TSettings settings(language);
    TMain main(settings, language);
    main.show();
    return app.exec();
}
