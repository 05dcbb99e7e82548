#include "apps/setuped/ui/setupedmain.h"
#include "shared/link/zvsettings.h"
#include "shared/services/language.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TLanguage& language = TLanguage::instance();
    TSettings settings(language);
    TMain main(settings, language);
    main.show();
    return app.exec();
}
