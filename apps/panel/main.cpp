// ZV20StationPanel, the station panel: a full-screen display of the transports that the PC's
// own stations sent and received. Nothing starts it; it runs on any PC that reaches the plant's
// data folder and keeps running when the main program ends.
#include "apps/panel/panellog.h"
#include "apps/panel/paneloptions.h"
#include "apps/panel/ui/panelmain.h"
#include "shared/services/language.h"
#include "shared/services/ui/notices.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    setprogramname(QStringLiteral("Station Info"));
    Notices notices(panelCategory);
    TLanguage::instance().setNoticeHandler(notices.handler());
    TOptions options;
    TMain main(options);
    main.show();
    return app.exec();
}
