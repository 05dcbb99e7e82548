#include "apps/tools/programmer/handset.h"
#include "apps/tools/programmer/handsetini.h"
#include "apps/tools/programmer/programmerstart.h"
#include "apps/tools/programmer/ui/programmermain.h"
#include "shared/link/mainprogramwatch.h"
#include "shared/link/zvfe.h"
#include "shared/link/zvsettings.h"
#include "shared/services/language.h"
#include "shared/services/ui/modalboxwatch.h"
#include "shared/services/ui/notices.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    setprogramname(QStringLiteral("ZV - Programmer"));

    TLanguage& language = TLanguage::instance();
    Notices notices(lcHandsetWindow);
    language.setNoticeHandler(notices.handler());
    TSettings settings(language);
    const MainProgramWatch::Probe mainProgramRuns = [&settings] {
        return settings.frontendrunning();
    };
    // From the start on: the language's notice may open a box before the handset's watch runs.
    ModalBoxWatch modalBoxes{MainProgramWatch(mainProgramRuns)};
    const ProgrammerStart start = programmerstart(settings, language);

    TZVFE link;
    HandsetLinks links;
    links.frontendrunning = mainProgramRuns;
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
    window.show();
    handset.start(handsetini::readzone(start.iniPath));
    return app.exec();
}
