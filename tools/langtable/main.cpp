// Build-time generator of the default language table: reads the English text source and
// writes "zv20language.zvw" for the program folder.
//
// Usage: zv20langgen <english.txt> <zv20language.zvw>

#include "shared/services/language.h"
#include "shared/services/languagetablewriter.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstdio>

namespace {

// A number that has no wording of ours yet reads "#<number>" on screen, so a tester sees which
// text is missing instead of an empty caption that looks intended.
QString missingTextMarker(int number) { return QStringLiteral("#%1").arg(number); }

// Text 0 names the language itself, and programs show it as the current language; every other
// text of a language without a translation falls back to English.
QString ownName(int code) {
    const int choice = TLanguage::choiceIndex(code);
    if (choice >= 0)
        return QString::fromUtf16(languageChoices[std::size_t(choice)].name);
    return languageColumnName(code);
}

void report(const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        report(QStringLiteral("usage: zv20langgen <english.txt> <zv20language.zvw>"));
        return 2;
    }
    const QString sourcePath = QString::fromLocal8Bit(argv[1]);
    const QString tablePath = QString::fromLocal8Bit(argv[2]);

    const LanguageTextSource english = readLanguageTextSource(sourcePath);
    for (const LanguageSourceError& error : english.errors)
        report(
            QStringLiteral("%1:%2: error: %3").arg(sourcePath).arg(error.line).arg(error.message));
    if (!english.errors.empty())
        return 1;

    LanguageTableSource table;
    LanguageTextMap& reference = table.texts[LanguageTableSource::referenceLanguage];
    reference = english.texts;
    for (int number = 0; number < languageTextCount; ++number)
        reference.try_emplace(uint16_t(number), missingTextMarker(number));
    for (int code = 0; code < languageCount; ++code)
        if (code != LanguageTableSource::referenceLanguage && !ownName(code).isEmpty())
            table.texts[std::size_t(code)][0] = ownName(code);

    QDir().mkpath(QFileInfo(tablePath).absolutePath());
    QString error;
    if (!writeLanguageTable(tablePath, table, &error)) {
        report(
            QStringLiteral("%1: error: cannot write the language table: %2").arg(tablePath, error));
        return 1;
    }
    return 0;
}
