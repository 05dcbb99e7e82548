#pragma once

#include "shared/services/languagetablewriter.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// One firmware include file: its default name and its lines, without line ends.
struct IncludeFile {
    QString name;
    QStringList lines;
};

// Turns the K72F text set into the station display firmware's text tables: "LgString.Inc" with
// one byte array of display codes per text and language, "LgStru.Inc" with a structure per
// "CStr" text and "LocMenu.Inc" with one per "Lg_" menu item. Texts are taken as the file
// writer stores them (English where a translation is missing); only English and the languages
// up to Russian are compiled.
class LanguageCompiler {
  public:
    static constexpr int compiledLanguages = 11;

    explicit LanguageCompiler(const LanguageTableSource& source);

    IncludeFile stringList() const;
    IncludeFile structList() const;
    IncludeFile menuList() const;

    // Why the files would not build in the firmware: a structure name or a language name (the
    // arrays' prefix) that is not a C identifier, or two languages with arrays under one name.
    // Nothing should be written while there are any.
    QStringList problems() const;
    // Texts the display cannot show in full: characters outside the 16-bit range.
    QStringList notices() const;

  private:
    enum class Kind { Constant, MenuItem };

    // A text number with a "CStr" or "Lg_" location and an English text.
    struct Entry {
        int number;
        Kind kind;
        QString running; // four digits at least: the texts' common index in all three files
        QString location;
        std::array<QString, compiledLanguages> texts;
    };

    bool hasArray(const Entry& entry, int language) const;
    QString arrayName(const Entry& entry, int language) const;
    QStringList structLines(Kind kind, const QString& declaration) const;

    std::vector<Entry> m_entries;
    std::array<QString, compiledLanguages> m_names;
};

// Writes the lines as Windows-1252, each ended by CR LF, replacing an existing file only once the
// new one is complete. `unmappable` counts characters that became '?'. False, with the reason,
// when the file could not be written.
bool writeIncludeFile(const QString& path, const QStringList& lines, qsizetype* unmappable,
                      QString* error);
