#pragma once

#include "shared/services/inidocument.h"
#include "shared/services/windowplacement.h"

#include <QString>

#include <cstdint>
#include <optional>

// The ini store as every program uses it: one document opened at a time and written back with
// saveini, plus the window placements of the program's placement file.
//
// The program's instance() serves its main thread. Anything that works on an ini file apart
// from that (another thread, or a run of reads and writes that another caller's openini must
// not interrupt) holds its own TFormIni or IniDocument. saveform and
// loadform read and write the placement file on their own and leave the opened document alone.
// Files that several programs write are changed under a FileLock (filelock.h).
class TFormIni {
  public:
    static TFormIni& instance();

    // The document stays empty when this is false: the folder is missing or the file cannot be
    // read. A missing file in an existing folder is created by the next saveini.
    bool openini(const QString& path);
    // Writes the format test entry, then the document, to the file opened last; the old file is
    // replaced only by a complete new one. False when it could not be written: lasterror() says
    // why, and the file on disk is unchanged.
    bool saveini();
    const QString& lasterror() const { return m_document.errorString(); }
    void clearini() { m_document.clear(); }

    // Lines by number from 0 (see IniDocument).
    int linecount() const { return m_document.lineCount(); }
    void addline(const QString& text) { m_document.addLine(text); }
    QString getline(int n) const { return m_document.line(n); }
    void setline(int n, const QString& text) { m_document.setLine(n, text); }
    void insertline(int n, const QString& text) { m_document.insertLine(n, text); }
    void makesectionindex() { m_document.reindex(); }
    int findsection(const QString& name) const { return m_document.findSection(name); }
    int findkey(const QString& key, int first) const { return m_document.findKey(key, first); }
    bool readvalue(const QString& section, const QString& key, QString& value) const {
        return m_document.readValue(section, key, value);
    }
    bool writevalue(const QString& section, const QString& key, const QString& value) {
        return m_document.writeValue(section, key, value);
    }

    bool readbool(const QString& section, const QString& key, bool defaultValue) const {
        return m_document.readBool(section, key, defaultValue);
    }
    int32_t readinteger(const QString& section, const QString& key, int32_t defaultValue) const {
        return m_document.readInteger(section, key, defaultValue);
    }
    int32_t readhex(const QString& section, const QString& key, int32_t defaultValue) const {
        return m_document.readHex(section, key, defaultValue);
    }
    QString readstring(const QString& section, const QString& key,
                       const QString& defaultValue) const {
        return m_document.readString(section, key, defaultValue);
    }
    bool writebool(const QString& section, const QString& key, bool value) {
        return m_document.writeBool(section, key, value);
    }
    bool writeinteger(const QString& section, const QString& key, int32_t value) {
        return m_document.writeInteger(section, key, value);
    }
    bool writehex(const QString& section, const QString& key, int32_t value) {
        return m_document.writeHex(section, key, value);
    }
    bool writestring(const QString& section, const QString& key, const QString& value) {
        return m_document.writeString(section, key, value);
    }

    IniDocument& document() { return m_document; }
    const IniDocument& document() const { return m_document; }

    // The program's placement file, the same for every TFormIni of the process.
    static void setfilename(const QString& path);
    static QString getfilename();

    // Stores a window's placement in its section of the placement file (under the file's lock);
    // false (with the reason in `error`) when the file could not be written. The forms' side is
    // in ui/formplacement.h.
    static bool saveform(const QString& formName, const WindowPlacement& placement,
                         QString* error = nullptr);
    // The stored placement, with `current` filling what the file lacks; nothing when the file
    // cannot be read or holds no placement of the window.
    static std::optional<WindowPlacement> loadform(const QString& formName,
                                                   const WindowPlacement& current);

  private:
    IniDocument m_document;
};
