#include "apps/setuped/ui/setupedmain.h"
#include "shared/link/zvsettings.h"
#include "shared/services/language.h"
#include "shared/services/ui/languagechooser.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    installLanguageNoticeBox();
    TLanguage& language = TLanguage::instance();
    TSettings settings(language);
    TMain main(settings, language);
    main.show();
    return app.exec();
}
