/*
 * Gathers the start values in order: the folders, then the settings, then the ini path and the
 * language, which both need the local folder from those settings.
 */
#include "apps/tools/programmer/programmerstart.h"

#include "apps/tools/programmer/handsetini.h"
#include "shared/link/settingsfiles.h"
#include "shared/link/zvsettings.h"
#include "shared/services/formini.h"
#include "shared/services/language.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcStart, "zelva.programmer")

} // namespace

ProgrammerStart programmerstart(TSettings& settings, TLanguage& language) {
    ProgrammerStart start;
    settings.initdirs();
    start.settings = settings.getproperties();
    start.iniPath = handsetini::path(start.settings.dirs.localdir);
    TFormIni::setfilename(start.iniPath);
    language.setlangdir(start.settings.dirs.localdir);
    language.setlanguage(start.settings.language);
    // With the noFolder marker dataFolder stays empty, and main then neither opens the link nor
    // sets the read and send callbacks.
    if (start.settings.dirs.dbdir != QStringView(settingsfiles::noFolder))
        start.dataFolder = start.settings.dirs.dbdir;
    else
        qCWarning(lcStart) << "The settings name no data folder; the handset shows no display "
                              "and sends no key.";
    return start;
}
