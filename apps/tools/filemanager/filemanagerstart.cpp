/*
 * Loads the settings, sets up the language they name and returns them together with the data
 * folder.
 */
#include "apps/tools/filemanager/filemanagerstart.h"

#include "shared/link/settingsfiles.h"
#include "shared/link/zvsettings.h"
#include "shared/services/language.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcStart, "zelva.filemanager")

} // namespace

FileManagerStart filemanagerstart(TSettings& settings, TLanguage& language) {
    // Set first, so that notices raised during the loading below already go to the log.
    language.setNoticeHandler([](const QString& text) { qCWarning(lcStart).noquote() << text; });
    FileManagerStart start;
    settings.initdirs();
    start.settings = settings.getproperties();
    language.setlangdir(start.settings.dirs.localdir);
    language.setlanguage(start.settings.language);
    // noFolder is a marker, not a path; dataFolder then stays empty and the clean-up finds nothing
    // to do.
    if (start.settings.dirs.dbdir != QStringView(settingsfiles::noFolder))
        start.dataFolder = start.settings.dirs.dbdir;
    else
        qCWarning(lcStart) << "The settings name no data folder; there is no message log to clean.";
    return start;
}
