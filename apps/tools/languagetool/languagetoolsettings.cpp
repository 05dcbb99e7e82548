/*
 * Reads and writes the language tool's settings through a TFormIni that the caller supplies, and
 * works out the folder that they lead to. Reading and writing both open the given path first and
 * use the same section and keys, so a key changed here changes for both.
 */
#include "apps/tools/languagetool/languagetoolsettings.h"

#include "platform/zvpath.h"
#include "shared/services/formini.h"

namespace {

const QString section = QStringLiteral("Programm");
const QString directoryKey = QStringLiteral("directory");
const QString zelvaKey = QStringLiteral("zelva");
const QString languageKey = QStringLiteral("language");

} // namespace

QString languageToolSettingsPath(const QString& localDirectory) {
    return zvpath::join(localDirectory, QStringLiteral("ZV20LanguageTool.INI"));
}

LanguageToolSettings readLanguageToolSettings(TFormIni& ini, const QString& path) {
    ini.openini(path);
    LanguageToolSettings settings;
    settings.directory = ini.readstring(section, directoryKey, LanguageToolSettings::noDirectory);
    // The set is stored as a flag: true, or no key at all, gives Zelva, and false gives K72F.
    settings.set = ini.readbool(section, zelvaKey, true) ? TextSet::Zelva : TextSet::K72F;
    settings.language = ini.readinteger(section, languageKey, 0);
    return settings;
}

bool writeLanguageToolSettings(TFormIni& ini, const QString& path,
                               const LanguageToolSettings& settings, QString* error) {
    ini.openini(path);
    ini.writestring(section, directoryKey, settings.directory);
    ini.writebool(section, zelvaKey, settings.set == TextSet::Zelva);
    ini.writeinteger(section, languageKey, settings.language);
    // The result of saveini decides success, so the reason is fetched right after it fails.
    if (ini.saveini())
        return true;
    if (error)
        *error = ini.lasterror();
    return false;
}

QString workingDirectory(const LanguageToolSettings& settings, const QString& programFolder) {
    // An empty entry is treated like "none", so both lead to the program folder.
    if (settings.directory == LanguageToolSettings::noDirectory || settings.directory.isEmpty())
        return programFolder;
    return zvpath::folder(settings.directory);
}
