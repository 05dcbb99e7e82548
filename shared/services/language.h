#pragma once

#include "shared/model/langrecord.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A record of a language file as every reader takes it: number and language clamped to the
// table, the text ended at its last unit at the latest (a text that fills every unit has no
// terminator of its own), the location read as Windows-1252, the code page it is stored in.
struct LanguageRecordFields {
    int number;
    int language;
    QString location;
    uint16_t testvalue;
    QString text;
};
LanguageRecordFields readLanguageRecord(const langrecord& record);

// One entry of the language chooser: what the user reads and the language code it stands for.
struct LanguageChoice {
    const char16_t* name;
    uint8_t code;
};

// The languages the programs offer, in the chooser's order. Codes not listed here (Slovak,
// Polish, ...) exist in the language file but no program selects them.
inline constexpr std::array<LanguageChoice, 12> languageChoices{{
    {u"English", 0},
    {u"Deutsch", 1},
    {u"Français", 2},
    {u"Italiano", 11},
    {u"Español", 7},
    {u"Português", 6},
    {u"Nederlands", 8},
    {u"Russian русский", 10},
    {u"Chinese 中国", 4},
    {u"Traditional Chinese 中國的", 5},
    {u"Thai", 9},
    {u"Korean", 16},
}};

// The program's numbered user texts in the chosen language, loaded from "zv20language.zvw".
// One table per process; it is written only when a language is loaded (on the GUI thread) and
// read everywhere without a lock.
//
// A table in the language directory that cannot serve (missing, empty, not a whole number of
// records, no text of the chosen language) is not used: the program folder's copy is read
// instead, and the fault is told once through the notice handler. Only when neither serves does
// the load fail with "No language-file available!".
class TLanguage {
  public:
    static constexpr int textCount = 2048;

    TLanguage();
    TLanguage(const TLanguage&) = delete;
    TLanguage& operator=(const TLanguage&) = delete;
    ~TLanguage();

    static TLanguage& instance();

    void setlangdir(const QString& directory);
    // Where the spare copy of the table is read from; the program's own folder unless set.
    void setProgramFolder(const QString& directory);
    // Selects the chooser entry of the code (unknown codes become English), loads it and
    // returns the code now current. Takes an int so that an ini value like 267 is refused
    // instead of wrapping round to a language that happens to be offered.
    uint8_t setlanguage(int code);
    void loadlanguage(uint8_t code);

    // Numbers past the table (and negative ones) give the last entry.
    const QString& gettext(int number) const;
    uint8_t getlanguage() const;
    bool isloaded() const;

    // The chooser's side: its entry of the current code (0 when the code is not offered),
    // making an entry current (anything out of range counts as the first), and forgetting a
    // load when the chooser opens so that only a confirmed choice reads as loaded.
    static int choiceIndex(int code); // -1 when the chooser does not offer the code
    int choiceindex() const;
    void selectchoice(int index);
    void clearloaded();

    // How a failed load and a table that cannot serve reach the user; forms install a notice that
    // does not block, headless programs log. Without a handler the text goes to the log.
    void setNoticeHandler(std::function<void(const QString&)> handler);

  private:
    using TextTable = std::array<QString, textCount>;

    // A table of the code read from path on top of the current texts; nothing, with the reason
    // in fault, when the file cannot serve.
    static std::unique_ptr<TextTable> readTable(const QString& path, uint8_t code,
                                                const TextTable& current, QString& fault);
    void notify(const QString& text) const;
    // Tells a fault of the language directory's table, but not the same fault twice in a row.
    void notifyOnce(const QString& text);

    // Readers on other threads may still hold a reference into an older table, so a load
    // publishes a new table and keeps the old ones alive; a program loads a handful of times.
    std::vector<std::unique_ptr<const TextTable>> m_tables;
    std::atomic<const TextTable*> m_texts;
    std::atomic<uint8_t> m_language = 0;
    std::atomic<bool> m_loaded = false;
    QString m_directory;
    QString m_programFolder;
    QString m_toldFault;
    std::function<void(const QString&)> m_notice;
};

// Shorthand used wherever a numbered text is shown.
inline const QString& langtext(int number) { return TLanguage::instance().gettext(number); }
