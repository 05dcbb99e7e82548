#pragma once

#include "shared/services/inilines.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>

// One ini file of the suite in memory: loaded whole, changed by key, written back whole.
//
// Format: UTF-8 without byte-order mark, CR LF after every line. A section is a line "[name]";
// an entry is a line key=value below it. No comments, no quoting, no trimming around "=": the
// line "a = b" holds the key "a " with the value " b". Empty lines and lines of blanks are
// dropped on reading. Every save writes the entry [FormatCheck] TestString=TestString-äöüß-中国;
// a file without it is not ours and is read as described in inifallback.h, after which a save
// converts it.
//
// Each document is independent: loading one never touches another. A document is used by one
// thread at a time, for reads too: the first lookup in a section builds that section's index.
class IniDocument {
  public:
    // Who may read a file that a save creates: everyone the folder lets in, or, for a file that
    // holds passwords, its owner and group alone. A file that exists keeps its mode.
    enum class NewFile : uint8_t { Shared, Private };

    static constexpr QStringView formatSection = u"FormatCheck";
    static constexpr QStringView formatKey = u"TestString";
    static constexpr QStringView formatValue = u"TestString-äöüß-中国";

    // Loads the file. False when its folder does not exist or the file cannot be read; the
    // document is then empty and a save creates the file (unless the file exists but could
    // not be read: such a file is never overwritten). True for an empty file.
    bool open(const QString& path);
    // Writes the format entry, then the whole document to the path given to open(), through a
    // temporary file in the same folder that replaces the old file only once it is complete.
    // A file that already holds exactly these bytes is not replaced. False when the file could
    // not be written; the old file is then unchanged.
    bool save();
    void setNewFile(NewFile newFile) { m_newFile = newFile; }
    // Why the last open() or save() failed, for the user.
    const QString& errorString() const { return m_error; }
    const QString& path() const { return m_path; }
    void clear();

    // Lines by number from 0. In texts given to addLine and insertLine, CR, LF and NUL become
    // blanks, so one line never turns into several; then leading blanks and byte-order marks go.
    // Lines read from a file get the same treatment, so a save and the next load give them back
    // unchanged: no line moves into another section.
    int lineCount() const { return m_lines.count(); }
    QString line(int n) const { return m_lines.at(n); }
    QStringList lines() const;
    void addLine(const QString& text);
    void setLine(int n, const QString& text);
    void insertLine(int n, const QString& text);
    void reindex() { m_lines.rebuild(); }
    int findSection(const QString& name) const { return m_lines.findSection(name); }
    int findKey(const QString& key, int first) const { return m_lines.findKey(key, first); }

    // Section and key names are case-sensitive and compared whole.
    bool readValue(const QString& section, const QString& key, QString& value) const;
    // A missing section is appended at the end with the entry; a missing key is inserted directly
    // below its section line; an existing entry is replaced where it is. CR, LF and NUL in the
    // value become blanks. Refused (false, nothing changed) when the section or key holds CR, LF
    // or NUL, or the key holds "=" or starts with "[", a blank or a byte-order mark: the entry
    // could not be found again under its key, or would break the file's structure.
    bool writeValue(const QString& section, const QString& key, const QString& value);

    // Readers give the default when the section or key is missing (readInteger and readHex also
    // when the value is no number); writers change only the document.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    int32_t readInteger(const QString& section, const QString& key, int32_t defaultValue) const;
    int32_t readHex(const QString& section, const QString& key, int32_t defaultValue) const;
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    bool writeBool(const QString& section, const QString& key, bool value);
    bool writeInteger(const QString& section, const QString& key, int32_t value);
    bool writeHex(const QString& section, const QString& key, int32_t value);
    bool writeString(const QString& section, const QString& key, const QString& value);

    // Read-modify-write of a file other programs change too: takes the file's lock (filelock.h),
    // loads the file, lets `edit` change it and saves it. False with a reason in `error` when the
    // lock, the load of an existing file or the save failed.
    static bool update(const QString& path, const std::function<void(IniDocument&)>& edit,
                       QString* error = nullptr, NewFile newFile = NewFile::Shared);

  private:
    // The count of lines that held characters which had to become blanks.
    int loadLines(const QByteArray& bytes);
    void loadFallback(const QByteArray& bytes);
    void reportBlanked(int lines) const;

    IniLines m_lines;
    QString m_path;
    QString m_error;
    bool m_unreadable = false; // the file exists but open() could not read it
    NewFile m_newFile = NewFile::Shared;
};

// The value conversions of the ini files, shared with code that holds such texts elsewhere.
namespace inivalue {

// Decimal, or hexadecimal after "$" or "0x" (also "0X"), with an optional sign and leading
// blanks. Hexadecimal takes up to 32 bits, so "0xFFFFFFFF" is -1; decimal must fit 32 bits.
bool toInteger(const QString& text, int32_t& value);
// True only for "true", "True", "TRUE", "1" and "-1".
bool toBool(const QString& text);
QString fromBool(bool value);   // "True" or "False"
QString fromHex(int32_t value); // "0x" and 8 upper-case hexadecimal digits
QString fromInteger(int32_t value);

} // namespace inivalue
