#include "platform/programfolder.h"

#include "platform/zvpath.h"

#include <QCoreApplication>
#include <QFileInfo>

QString programFolder() {
    if (QCoreApplication::instance())
        return zvpath::folder(QCoreApplication::applicationDirPath());
    // Before the application object exists (and in plain test programs) ask the system.
    return zvpath::folder(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
}
