#pragma once

#include "shared/model/langrecord.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

// Building "zv20language.zvw": every language gets all 2048 texts, so a reader never meets a
// gap, and whatever a translation lacks is carried over from English.

inline constexpr int languageTextUnits = 59;     // what fits before the terminating zero
inline constexpr int languageLocationBytes = 30; // likewise for the location name

// The name under which the language file numbers a language ("Deutsch" for 1, ...); empty for
// the codes 30 and 31, which have none.
QString languageColumnName(int code);

using LanguageTextMap = std::map<uint16_t, QString>;

// Everything a language file is built from: the texts of each language by number and, where
// known, the place in the programs that uses a number.
struct LanguageTableSource {
    static constexpr uint8_t referenceLanguage = 0; // English

    std::array<LanguageTextMap, languageCount> texts;
    LanguageTextMap locations;
};

// The first `units` UTF-16 units of a text, one fewer where the cut would split a surrogate
// pair: half a pair is a character no reader can show.
QString cutLanguageText(const QString& text, int units);

// The record of text `number` in `language` as it goes into the file. A number without an
// English text is empty in every language; a translation that is missing (or a single blank)
// takes the English text. Texts are cut to 59 units, never through a surrogate pair. The
// location is stored in Windows-1252; what that code page cannot hold becomes '?'.
langrecord buildLanguageRecord(const LanguageTableSource& source, int number, int language);

// The numbers whose location (as stored, its first 30 characters) holds characters that
// Windows-1252 cannot hold, in ascending order.
std::vector<int> unstorableLocations(const LanguageTableSource& source);

// All 32 languages of 2048 records, language 0 first, numbers in order (10223616 bytes).
QByteArray buildLanguageTable(const LanguageTableSource& source);

// Writes the whole table to a temporary file beside `path` and renames it into place, so a
// reader sees the old table or the new one, never a half-written file. False (with the reason)
// when the file could not be written; the old file then stays as it was. Locations that lost
// characters are reported as a warning of "zelva.language".
bool writeLanguageTable(const QString& path, const LanguageTableSource& source, QString* error);

// The readable text source of one language, UTF-8, one text a line: <number><TAB><text>.
// Lines starting with '#' and blank lines are ignored; in the text "\n" stands for a line
// break and "\\" for a backslash.
struct LanguageSourceError {
    int line;
    QString message;
};

struct LanguageTextSource {
    LanguageTextMap texts;
    std::vector<LanguageSourceError> errors; // every faulty line, so one run shows them all
};

LanguageTextSource parseLanguageTextSource(const QByteArray& content);
// A file that cannot be read gives one error at line 0.
LanguageTextSource readLanguageTextSource(const QString& path);
