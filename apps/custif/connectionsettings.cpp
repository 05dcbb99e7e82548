/*
 * Gathers the database login in one pass: read takes driver, host, port, database and user from
 * one ini section, then the password from the environment or, if the variable is not set, from a
 * file beside the ini. The only trouble it hands back is a text about the password file.
 */
#include "apps/custif/connectionsettings.h"

#include "platform/zvpath.h"
#include "shared/services/inidocument.h"

#include <QFile>
#include <QFileInfo>

namespace connectionsettings {

namespace {

const QString section = QStringLiteral("Connection");

// A password file that others may read is no secret any more: it is refused, so that the
// installation notices instead of going on with a leaked password.
QString readPasswordFile(const QString& path, QString& problem) {
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                        QFileDevice::WriteOther;
    // One of these bits is enough: mode 0640 is refused for its group read bit, 0600 passes.
    if (info.permissions() & others) {
        problem =
            QStringLiteral("%1 may be read by others than its owner; it is not used.").arg(path);
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return {};
    }
    // Only the first line counts, and trimming takes off its line end together with blanks around
    // the password.
    return QString::fromUtf8(file.readLine()).trimmed();
}

} // namespace

ConnectionSettingsResult read(const QString& localdir) {
    ConnectionSettingsResult result;
    ConnectionSettings& s = result.settings;
    IniDocument ini;
    ini.open(zvpath::join(localdir, QString::fromUtf16(iniFileName)));
    s.driver = ini.readString(section, QStringLiteral("Driver"), s.driver);
    s.host = ini.readString(section, QStringLiteral("Host"), QString());
    s.port = ini.readInteger(section, QStringLiteral("Port"), 0);
    s.database = ini.readString(section, QStringLiteral("Database"), QString());
    s.user = ini.readString(section, QStringLiteral("User"), QString());
    // A variable that is set but empty still wins: the password is then empty and the file is not
    // looked at.
    if (qEnvironmentVariableIsSet(passwordVariable))
        s.password = qEnvironmentVariable(passwordVariable);
    else
        s.password = readPasswordFile(zvpath::join(localdir, QString::fromUtf16(passwordFileName)),
                                      result.passwordProblem);
    return result;
}

} // namespace connectionsettings
