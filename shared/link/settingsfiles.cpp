#include "shared/link/settingsfiles.h"

#include "platform/zvpath.h"

namespace settingsfiles {

QString settingsPath(const QString& localdir) {
    if (localdir.isEmpty())
        return {};
    return zvpath::join(localdir, QString::fromUtf16(settingsFileName));
}

QString setupPath(const QString& dbdir) {
    if (dbdir.isEmpty() || dbdir == QStringView(noFolder))
        return {};
    return zvpath::join(dbdir, QString::fromUtf16(setupFileName));
}

} // namespace settingsfiles
