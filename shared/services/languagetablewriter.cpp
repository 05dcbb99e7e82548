/*
 * Turns readable text sources into the binary language table. Parsing checks a UTF-8 source line
 * by line and gathers texts and errors side by side, so a caller has to look at the errors before
 * using the texts. Building walks every language and number, fills gaps from English and appends
 * fixed-size records; writing replaces the file in one step. The two halves meet in
 * LanguageTextMap: a parsed map can serve as one language's entry in LanguageTableSource.
 */
#include "shared/services/languagetablewriter.h"

#include "shared/services/windows1252.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

Q_LOGGING_CATEGORY(lcLanguageTable, "zelva.language", QtWarningMsg)

namespace {

// How the language file names its languages (the language tool's column heads); 30 and 31 have
// no name.
constexpr std::array<const char16_t*, languageCount> columnNames{
    u"English",    u"Deutsch",    u"Francais",   u"Slovak",    u"Chinese",  u"Taiwan",
    u"Portugues",  u"Espagnol",   u"Netherland", u"Thai",      u"Russian",  u"Italiano",
    u"Poland",     u"Czech",      u"Slovenia",   u"Croatia",   u"Korean",   u"Svenska",
    u"Norwegisch", u"Finnish",    u"Dänisch",    u"Ungarisch", u"Serbisch", u"Rumänisch",
    u"Bulgarisch", u"Griechisch", u"Türkisch",   u"Arabisch",  u"Indisch",  u"Japanisch",
    u"",           u"",
};

// Exactly one space counts as blank; two spaces are a text and are kept.
bool isBlank(const QString& text) { return text.isEmpty() || text == u" "; }

// A number without an entry gives an empty string, so callers treat missing and empty texts alike.
QString lookup(const LanguageTextMap& map, int number) {
    const auto it = map.find(uint16_t(number));
    return it == map.end() ? QString() : it->second;
}

const QByteArray utf8Bom("\xEF\xBB\xBF");

} // namespace

// With 59 units and a pair at indexes 58 and 59, the unit at 58 is a high surrogate, so 58 units
// are kept. The test for units above 0 keeps the index from going negative.
QString cutLanguageText(const QString& text, int units) {
    if (text.size() <= units)
        return text;
    if (units > 0 && text.at(units - 1).isHighSurrogate())
        --units;
    return text.left(units);
}

QString languageColumnName(int code) {
    // Checked before indexing, since the array has just languageCount entries.
    if (code < 0 || code >= languageCount)
        return {};
    return QString::fromUtf16(columnNames[std::size_t(code)]);
}

langrecord buildLanguageRecord(const LanguageTableSource& source, int number, int language) {
    number = std::clamp(number, 0, languageTextCount - 1);
    language = std::clamp(language, 0, languageCount - 1);

    // Zeroing the whole record supplies the terminators: the copies below fill at most 30 location
    // bytes and 59 text units, and what follows them stays zero.
    langrecord record{};
    record.textnr = uint16_t(number);
    record.language = uint8_t(language);
    record.testvalue = 0;

    // The cut comes before the conversion, and unstorableLocations cuts the same way, so it
    // reports just the characters that are stored. The std::min below bounds the copy whatever
    // length the conversion gives.
    const QByteArray location =
        windows1252::fromUnicode(lookup(source.locations, number).left(languageLocationBytes));
    std::memcpy(record.location, location.constData(),
                std::min<std::size_t>(std::size_t(location.size()), languageLocationBytes));

    // English decides whether a number exists at all: a German text whose number has no English
    // one is left out. For language 0 the lookup below finds the English text again.
    const QString english = lookup(source.texts[LanguageTableSource::referenceLanguage], number);
    QString text;
    if (!isBlank(english)) {
        text = lookup(source.texts[std::size_t(language)], number);
        if (isBlank(text))
            text = english;
    }
    text = cutLanguageText(text, languageTextUnits);
    std::memcpy(record.text, text.utf16(), std::size_t(text.size()) * sizeof(char16_t));
    return record;
}

// The map iterates by ascending key, which gives the promised order. Numbers from 2048 up are
// skipped because buildLanguageTable never asks for them.
std::vector<int> unstorableLocations(const LanguageTableSource& source) {
    std::vector<int> numbers;
    for (const auto& [number, location] : source.locations) {
        qsizetype lost = 0;
        windows1252::fromUnicode(location.left(languageLocationBytes), &lost);
        if (lost > 0 && number < languageTextCount)
            numbers.push_back(number);
    }
    return numbers;
}

// The record of a text sits at language * 2048 + number: text 5 of language 1 is record 2053, at
// byte 320268 with records of 156 bytes.
QByteArray buildLanguageTable(const LanguageTableSource& source) {
    QByteArray table;
    table.reserve(qsizetype(languageCount) * languageTextCount * qsizetype(sizeof(langrecord)));
    for (int language = 0; language < languageCount; ++language)
        for (int number = 0; number < languageTextCount; ++number) {
            const langrecord record = buildLanguageRecord(source, number, language);
            table.append(reinterpret_cast<const char*>(&record), sizeof record);
        }
    return table;
}

bool writeLanguageTable(const QString& path, const LanguageTableSource& source, QString* error) {
    // Lost characters are only warned about; the table is still written.
    for (const int number : unstorableLocations(source))
        qCWarning(lcLanguageTable).noquote()
            << QStringLiteral("%1: the location of text %2 has characters that Windows-1252 "
                              "cannot hold; they are stored as '?'")
                   .arg(path)
                   .arg(number);
    const QByteArray table = buildLanguageTable(source);
    QSaveFile file(path);
    // The conditions run in order and stop at the first failure. Without a commit, QSaveFile
    // discards its temporary file and leaves the target untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(table) != table.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

LanguageTextSource parseLanguageTextSource(const QByteArray& content) {
    LanguageTextSource result;
    // Kept apart from the texts so that a duplicate can name the line that came first.
    std::map<int, int> firstLine; // text number -> line that gave it
    const QList<QByteArray> lines = content.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNumber = int(i) + 1;
        QByteArray raw = lines[i];
        if (i == 0 && raw.startsWith(utf8Bom))
            raw.remove(0, utf8Bom.size());
        // Splitting at the line feed leaves the carriage return of a CRLF ending, which would
        // otherwise become part of the text.
        if (raw.endsWith('\r'))
            raw.chop(1);
        auto fail = [&](const QString& message) { result.errors.push_back({lineNumber, message}); };

        // A fresh stateless decoder for each line makes a sequence cut off at the line's end an
        // error and keeps one bad line from affecting the next.
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = decode(raw);
        if (decode.hasError()) {
            fail(QStringLiteral("not valid UTF-8"));
            continue;
        }
        // Trimming serves the blank test only: a '#' after leading spaces does not start a
        // comment, and such a line is parsed as a text.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;

        // The first tab separates; later ones belong to the text.
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0) {
            fail(QStringLiteral("expected <number><TAB><text>"));
            continue;
        }
        const QString numberText = line.left(tab);
        // Digits are checked by hand because toInt would also take a sign or surrounding spaces.
        // toInt then clears numeric when the value overflows an int; leading zeros pass, so "007"
        // is 7.
        bool numeric =
            !numberText.isEmpty() && std::all_of(numberText.begin(), numberText.end(),
                                                 [](QChar c) { return c >= u'0' && c <= u'9'; });
        const int number = numeric ? numberText.toInt(&numeric) : -1;
        if (!numeric || number >= languageTextCount) {
            fail(QStringLiteral("\"%1\" is no text number from 0 to %2")
                     .arg(numberText)
                     .arg(languageTextCount - 1));
            continue;
        }

        QString text;
        bool escapesOk = true;
        for (qsizetype k = tab + 1; k < line.size(); ++k) {
            const QChar c = line.at(k);
            // A NUL would end the text early for readLanguageRecord, so it is refused.
            if (c == u'\0') {
                fail(QStringLiteral("a text cannot hold a NUL character"));
                escapesOk = false;
                break;
            }
            if (c != u'\\') {
                text += c;
                continue;
            }
            // A backslash at the end of the line gives a null QChar here, which matches neither
            // escape and so falls into the error branch.
            const QChar next = k + 1 < line.size() ? line.at(k + 1) : QChar();
            if (next == u'n') {
                text += u'\n';
            } else if (next == u'\\') {
                text += u'\\';
            } else {
                fail(QStringLiteral("a backslash must be followed by n or by a backslash"));
                escapesOk = false;
                break;
            }
            // Steps over the escape's second character, which the loop would otherwise add as
            // text.
            ++k;
        }
        if (!escapesOk)
            continue;
        // Measured after unescaping, so "\n" counts as one unit. A text of 60 units is refused
        // here, whereas buildLanguageRecord would cut it.
        if (text.size() > languageTextUnits) {
            fail(QStringLiteral("text %1 has %2 UTF-16 units, at most %3 fit")
                     .arg(number)
                     .arg(text.size())
                     .arg(languageTextUnits));
            continue;
        }
        // Reached only by lines that passed the other checks, so a faulty line does not claim its
        // number and a later correct one is accepted. Of two good lines the first one stays.
        const auto [known, inserted] = firstLine.emplace(number, lineNumber);
        if (!inserted) {
            fail(QStringLiteral("text %1 is already given on line %2")
                     .arg(number)
                     .arg(known->second));
            continue;
        }
        result.texts[uint16_t(number)] = text;
    }
    return result;
}

LanguageTextSource readLanguageTextSource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LanguageTextSource result;
        result.errors.push_back({0, file.errorString()});
        return result;
    }
    const QByteArray content = file.readAll();
    // readAll can return part of the file before an error; that part is not parsed, as its missing
    // texts would go unnoticed.
    if (file.error() != QFileDevice::NoError) {
        LanguageTextSource result;
        result.errors.push_back({0, file.errorString()});
        return result;
    }
    return parseLanguageTextSource(content);
}
