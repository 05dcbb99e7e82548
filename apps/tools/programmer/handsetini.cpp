/*
 * Locates the handset's settings file and reads and writes the zone in it, forcing a zone into
 * range on reading but storing it as given.
 */
#include "apps/tools/programmer/handsetini.h"

#include "apps/tools/programmer/handsetzone.h"
#include "platform/zvpath.h"
#include "shared/services/inidocument.h"

#include <QLoggingCategory>

namespace handsetini {

namespace {

Q_LOGGING_CATEGORY(lcHandsetIni, "zelva.programmer")

const QString zoneSection = QStringLiteral("zone");
const QString zoneKey = QStringLiteral("zone");

} // namespace

QString path(const QString& localdir) {
    if (localdir.isEmpty())
        return {};
    return zvpath::join(localdir, QStringLiteral("ZV20Programmer.ini"));
}

int readzone(const QString& iniPath) {
    IniDocument ini;
    // With an empty path nothing is opened, so the lookup below falls back to the first zone.
    if (!iniPath.isEmpty())
        ini.open(iniPath);
    const int stored = ini.readInteger(zoneSection, zoneKey, handsetzone::first);
    // A stored 300 comes back as 254 and a stored 0 as 1; the file itself keeps the old number
    // until the next savezone.
    const int zone = handsetzone::clamp(stored);
    if (zone != stored)
        qCWarning(lcHandsetIni).noquote()
            << QStringLiteral("%1: [zone] zone=%2 is no zone; zone %3 is taken.")
                   .arg(iniPath)
                   .arg(stored)
                   .arg(zone);
    return zone;
}

bool savezone(const QString& iniPath, int zone, QString* error) {
    if (iniPath.isEmpty()) {
        if (error)
            *error = QStringLiteral("The local data directory is unknown.");
        return false;
    }
    return IniDocument::update(
        iniPath, [zone](IniDocument& ini) { ini.writeInteger(zoneSection, zoneKey, zone); }, error);
}

} // namespace handsetini
