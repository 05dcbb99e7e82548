/*
 * Finds the local folders and checks that the settings file is there, giving each failure as a
 * text for the caller.
 */
#include "apps/gateway/gatewaystart.h"

#include "shared/link/settingsfiles.h"
#include "shared/model/zvbasic.h"

#include <QFileInfo>

namespace gatewaystart {

std::optional<zvdirectorys> localdirectories(QString& error) {
    TZVBasic basic;
    if (!basic.setdbdir(QString())) {
        // The folder name tells the two failures apart: empty means not determined, filled means
        // not created.
        const QString folder = basic.getzvdir().localdir;
        error = folder.isEmpty()
                    ? QStringLiteral("The local data directory cannot be determined; Bivex ends.")
                    : QStringLiteral("The local data directory %1 cannot be created; Bivex ends.")
                          .arg(folder);
        return std::nullopt;
    }
    error.clear();
    return basic.getzvdir();
}

QString checksettingsfile(const QString& localdir) {
    const QString path = settingsfiles::settingsPath(localdir);
    // isFile() also turns down a directory of that name.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return {};
    return QString::fromUtf16(noSettingsText);
}

} // namespace gatewaystart
