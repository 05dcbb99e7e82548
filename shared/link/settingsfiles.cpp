/*
 * Builds the settings paths, testing for an unknown folder before any join.
 */
#include "shared/link/settingsfiles.h"

#include "platform/zvpath.h"
#include "shared/link/systemsetupfile.h"

namespace settingsfiles {

QString settingsPath(const QString& localdir) {
    if (localdir.isEmpty())
        return {};
    return zvpath::join(localdir, QString::fromUtf16(settingsFileName));
}

QString setupPath(const QString& dbdir) {
    // The comparison is case-sensitive, so "None" would be taken for a folder.
    if (dbdir.isEmpty() || dbdir == QStringView(noFolder))
        return {};
    return SystemSetupFile::path(dbdir);
}

} // namespace settingsfiles
