#include "apps/tools/programmer/handset.h"
#include "apps/tools/programmer/handsetini.h"
#include "apps/tools/programmer/programmerstart.h"
#include "apps/tools/programmer/ui/programmermain.h"
#include "shared/link/zvfe.h"
#include "shared/link/zvsettings.h"
#include "shared/services/language.h"
#include "shared/services/ui/formplacement.h"
#include "shared/services/ui/languagechooser.h"
#include "shared/services/ui/modalboxwatch.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZV - Programmer"));

    TLanguage& language = TLanguage::instance();
    installLanguageNoticeBox(language);
    TSettings settings(language);
    // From the start on: the language's notice may open a box before the handset's watch runs.
    ModalBoxWatch modalBoxes([&settings] { return settings.frontendrunning(); });
    const ProgrammerStart start = programmerstart(settings, language);

    TZVFE link;
    HandsetLinks links;
    links.frontendrunning = [&settings] { return settings.frontendrunning(); };
    if (!start.dataFolder.isEmpty()) {
        link.init(start.dataFolder, LinkMode::Viewer);
        links.readprog = [&link](progdisplay& image) { return link.readprog(image); };
        // A key that could not be written must not reach the station later, when the user has
        // long pressed others: it is dropped (and counted by the send queue).
        links.sendcan = [&link](canmsg20& telegram) {
            return link.sendcan(telegram, true, SendFailure::Drop);
        };
    }

    Handset handset(start.settings, links);
    TProgrammerMain window(handset, start.settings.transparent, start.iniPath, language);
    loadform(window);
    window.show();
    handset.start(handsetini::readzone(start.iniPath));
    return app.exec();
}
