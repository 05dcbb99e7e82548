/*
 * Supplies the default file names, the chooser's language names and the column headers; mainHeader
 * takes its language headers from chooserName, so both show the same star.
 */
#include "apps/tools/languagetool/languagecolumns.h"

#include "shared/services/languagetablewriter.h"

namespace {

// From Svenska on, the chooser marks languages that have no texts yet with a star.
constexpr int firstStarredLanguage = 17;

} // namespace

QString defaultFileName(TextSet set) {
    return set == TextSet::Zelva ? QStringLiteral("zv20language.zvw")
                                 : QStringLiteral("K72Flanguage.zvw");
}

QString chooserName(int language) {
    if (language < 0 || language >= chooserLanguageCount)
        return {};
    const QString name = languageColumnName(language);
    // Language 16 keeps its plain name, 17 is the first with the star.
    return language >= firstStarredLanguage ? u'*' + name : name;
}

QString mainHeader(int column, TextSet set) {
    if (column == numberColumn)
        return QStringLiteral("Text-Nr.:");
    if (column == locationColumn)
        return set == TextSet::Zelva ? QStringLiteral("Location:")
                                     : QStringLiteral("Constant String:");
    // Columns 32 and 33 (languages 30 and 31) get an empty header, as chooserName refuses them.
    if (column >= englishColumn && column <= lastLanguageColumn)
        return chooserName(column - englishColumn);
    if (column == testColumn)
        return QStringLiteral("Test");
    return {};
}
