/*
 * Compiles a text table into the firmware's include files. The constructor does the reading: it
 * collects the language names from text 0 and makes an entry for each text with a known location
 * prefix and an English text. The list methods format those entries and share hasArray and
 * arrayName, so a structure names an array exactly where stringList declares one. The files refer
 * to each other by these names and belong together, and problems() is to be consulted before
 * writeIncludeFile puts them on disk.
 */
#include "apps/tools/languagetool/languagecompiler.h"

#include "apps/tools/languagetool/displaytext.h"
#include "shared/services/language.h"
#include "shared/services/windows1252.h"
#include "shared/services/zv20fkts.h"

#include <QSaveFile>

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace {

const QByteArray constantPrefix("CStr");
const QByteArray menuItemPrefix("Lg_");
constexpr int runningDigits = 4;
constexpr int firstCompiledNumber = 1; // text 0 names the language

// Deutsch first, then English: the order of the firmware's language numbers.
constexpr std::array<int, LanguageCompiler::compiledLanguages> structOrder{1, 0, 2, 3, 4, 5,
                                                                           6, 7, 8, 9, 10};

const QString openingRule = u'/' + QString(59, u'*');
const QString closingRule = QString(59, u'*') + u'/';

QStringList head(const QString& title, const QString& guard) {
    return {
        openingRule, title, closingRule, QString(), u"#ifndef "_s + guard, u"  #define "_s + guard,
        QString()};
}

const QStringList tail{QString(), QString(), QStringLiteral("#endif"), QString()};

bool isIdentifier(const QString& name) {
    if (name.isEmpty() || name.front().isDigit())
        return false;
    // isLetterOrNumber also accepts letters such as ä, hence the limit to codes below 128.
    return std::ranges::all_of(
        name, [](QChar c) { return c == u'_' || (c.unicode() < 128 && c.isLetterOrNumber()); });
}

// The English text as a comment line of its own: a line break in it would end the comment and
// a backslash at its end would continue it over the next line (the English array), so control
// characters read as blanks and a closing backslash gets a mark after it.
QString commentLine(const QString& english) {
    QString text = english;
    for (QChar& c : text)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = u' ';
    QString line = u"// GB = "_s + text;
    // Trimmed, because some compilers also take a backslash followed only by blanks as a line
    // continuation.
    if (text.trimmed().endsWith(u'\\'))
        line += u" //"_s;
    return line;
}

bool hasSurrogates(const QString& text) {
    return std::ranges::any_of(text, [](QChar c) { return c.isSurrogate(); });
}

} // namespace

LanguageCompiler::LanguageCompiler(const LanguageTableSource& source) {
    // Building a record and reading it back gives the text as the file would hold it, not as the
    // table cell has it.
    for (int language = 0; language < compiledLanguages; ++language)
        m_names[std::size_t(language)] =
            readLanguageRecord(buildLanguageRecord(source, 0, language)).text;

    int running = 0;
    for (int number = firstCompiledNumber; number < languageTextCount; ++number) {
        const langrecord english = buildLanguageRecord(source, number, 0);
        const QByteArray location(english.location);
        Kind kind;
        if (location.startsWith(constantPrefix))
            kind = Kind::Constant;
        else if (location.startsWith(menuItemPrefix))
            kind = Kind::MenuItem;
        else
            continue;
        // Counted before the test for an empty text, so a located text without English still uses
        // up its number: if the second of three is empty, the others get 1 and 3. Filling in that
        // text later therefore leaves the other array names as they are.
        ++running;
        const LanguageRecordFields fields = readLanguageRecord(english);
        if (fields.text.isEmpty())
            continue;
        Entry entry{
            number, kind, TZV20Fkts::inttostrfill(running, runningDigits), fields.location, {}};
        entry.texts[0] = fields.text;
        for (int language = 1; language < compiledLanguages; ++language)
            entry.texts[std::size_t(language)] =
                readLanguageRecord(buildLanguageRecord(source, number, language)).text;
        m_entries.push_back(std::move(entry));
    }
}

// English is the fallback and always has an array. A translation equal to it gets none, and its
// place in the structure is 0.
bool LanguageCompiler::hasArray(const Entry& entry, int language) const {
    return language == 0 || entry.texts[std::size_t(language)] != entry.texts[0];
}

// Language name Deutsch and running number 1234 give Deutsch_1234, which is why text 0 has to be a
// C identifier.
QString LanguageCompiler::arrayName(const Entry& entry, int language) const {
    return m_names[std::size_t(language)] + u'_' + entry.running;
}

IncludeFile LanguageCompiler::stringList() const {
    QStringList lines =
        head(QStringLiteral(" Stingliste"), QStringLiteral("__LGSTRING_INCLUDED__"));
    for (const Entry& entry : m_entries) {
        lines.append(commentLine(entry.texts[0]));
        for (int language = 0; language < compiledLanguages; ++language) {
            if (!hasArray(entry, language))
                continue;
            QString line = u"  char const "_s + arrayName(entry, language) + u" [] = {"_s;
            // char may be signed: without the cast, byte 195 would print as -61 and not as a
            // display code.
            for (const char byte : displayCodes(entry.texts[std::size_t(language)]))
                line += QString::number(uint8_t(byte)) + u',';
            // The codes bring their own commas, so the text AB ends as 65,66,0}; with the closing
            // 0 added here and not in displayCodes.
            lines.append(line + u"0};"_s);
        }
    }
    lines.append(tail);
    return {QStringLiteral("LgString.Inc"), lines};
}

// Writes a structure of 11 members for each entry of one kind. A member's position is the
// firmware's language number, so a missing array must leave a 0 and not be skipped. With a German
// translation and nothing else translated, the members are the Deutsch array, the English array
// and nine zeros.
QStringList LanguageCompiler::structLines(Kind kind, const QString& declaration) const {
    QStringList lines;
    for (const Entry& entry : m_entries) {
        if (entry.kind != kind)
            continue;
        lines.append(commentLine(entry.texts[0]));
        lines.append(declaration + entry.location + u" = {"_s);
        for (const int language : structOrder) {
            const QString item = hasArray(entry, language) ? arrayName(entry, language) : u"0"_s;
            const bool last = language == structOrder.back();
            lines.append(u"  "_s + item + (last ? u"};"_s : u","_s));
        }
    }
    return lines;
}

IncludeFile LanguageCompiler::structList() const {
    QStringList lines = head(QStringLiteral(" LgStru.Inc "), QStringLiteral("__LgStru_INCLUDED__"));
    lines.append(structLines(Kind::Constant, QStringLiteral("  LgString const ")));
    lines.append(tail);
    return {QStringLiteral("LgStru.Inc"), lines};
}

IncludeFile LanguageCompiler::menuList() const {
    QStringList lines = head(QStringLiteral(" LocMenu.Inc "), QStringLiteral("__LocMenueItem_H__"));
    lines.append(structLines(Kind::MenuItem, QStringLiteral("  LgString ")));
    lines.append(tail);
    return {QStringLiteral("LocMenu.Inc"), lines};
}

QStringList LanguageCompiler::problems() const {
    QStringList problems;
    for (const Entry& entry : m_entries)
        if (!isIdentifier(entry.location))
            problems.append(QStringLiteral("Text %1: \"%2\" is no C name for its structure")
                                .arg(entry.number)
                                .arg(entry.location));

    std::set<QString> usedNames;
    for (int language = 0; language < compiledLanguages; ++language) {
        // The name of a language without arrays does not appear in the files, so a bad or repeated
        // one is no problem there.
        const bool used = std::ranges::any_of(
            m_entries, [&](const Entry& entry) { return hasArray(entry, language); });
        if (!used)
            continue;
        const QString& name = m_names[std::size_t(language)];
        if (!isIdentifier(name))
            problems.append(QStringLiteral("Language %1: its name \"%2\" (text 0) is no C name")
                                .arg(language)
                                .arg(name));
        else if (!usedNames.insert(name).second)
            problems.append(
                QStringLiteral("Language %1: its name \"%2\" (text 0) is already another "
                               "language's")
                    .arg(language)
                    .arg(name));
    }
    return problems;
}

// Looks only at texts that get an array, so an English character taken over by untranslated
// languages is reported once.
QStringList LanguageCompiler::notices() const {
    QStringList notices;
    for (const Entry& entry : m_entries)
        for (int language = 0; language < compiledLanguages; ++language)
            if (hasArray(entry, language) && hasSurrogates(entry.texts[std::size_t(language)]))
                notices.append(QStringLiteral("Text %1, language %2: characters outside the "
                                              "16-bit range have no glyph on the display")
                                   .arg(entry.number)
                                   .arg(m_names[std::size_t(language)]));
    return notices;
}

bool writeIncludeFile(const QString& path, const QStringList& lines, qsizetype* unmappable,
                      QString* error) {
    QString text;
    for (const QString& line : lines)
        text += line + u"\r\n"_s;
    const QByteArray bytes = windows1252::fromUnicode(text, unmappable);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file that takes the target's place in commit(). If open or
    // write fails, the chain stops before that and the old file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
