/*
 * Turns the settings file into a checked list of mixers and customer tables, or into messages that
 * end the program. readConfig leaves at the first failed check through refused, whose result keeps
 * ok false and carries no configuration.
 */
#include "apps/custif/custifconfig.h"

#include "platform/zvpath.h"
#include "shared/services/inidocument.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace custifconfig {

namespace {

const QString modulSection = QStringLiteral("modul0");
const QString missing = QStringLiteral("---");
constexpr int maxMixers = 255;

CustIfConfigResult refused(const char16_t* reason) {
    CustIfConfigResult result;
    result.messages = {QString::fromUtf16(reason), QString::fromUtf16(programEnds)};
    return result;
}

} // namespace

bool isTableName(const QString& name) {
    // The \A and \z anchors demand the whole text, since $ would let a trailing line break
    // through. LAB.SAMPLES passes; A.B.C and 1TAB do not.
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A(?:[A-Za-z][A-Za-z0-9_$#]*\.)?[A-Za-z][A-Za-z0-9_$#]*\z)"));
    return pattern.match(name).hasMatch();
}

CustIfConfigResult readConfig(const QString& localdir) {
    const QString path = zvpath::join(localdir, QStringLiteral("ZV2X.ini"));
    IniDocument ini;
    // A file that is merely absent from an existing folder does not stop here: the count then
    // falls back to 0 and the answer is noMixers.
    if (!ini.open(path) &&
        (localdir.isEmpty() || QFileInfo::exists(path) || !QFileInfo(localdir).isDir()))
        return refused(cannotOpen);

    const int32_t count = ini.readInteger(modulSection, QStringLiteral("mischeranz"), 0);
    if (count == 0 || count > maxMixers)
        return refused(noMixers);

    CustIfConfigResult result;
    for (int32_t i = 0; i < count; ++i)
        result.config.mixerIds.append(
            ini.readString(modulSection, QStringLiteral("mischer%1").arg(i), missing));
    // The placeholder does not begin with a letter, so isTableName below also catches a missing
    // table key.
    result.config.outTable = ini.readString(modulSection, QStringLiteral("outdatenbank"), missing);
    result.config.inTable = ini.readString(modulSection, QStringLiteral("indatenbank"), missing);
    const QString dataFolder =
        ini.readString(QStringLiteral("Directorys"), QStringLiteral("Datafolder"), missing);
    // A relative folder would depend on the process's current directory: no folder at all.
    if (dataFolder == missing || !QDir::isAbsolutePath(dataFolder) ||
        !isTableName(result.config.outTable) || !isTableName(result.config.inTable))
        return refused(namesMissing);
    result.config.dataFolder = zvpath::folder(dataFolder);
    result.ok = true;
    return result;
}

} // namespace custifconfig
