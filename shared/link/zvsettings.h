#pragma once

#include "shared/link/properties.h"
#include "shared/link/serialportname.h"
#include "shared/link/smtppassword.h"
#include "shared/services/language.h"

#include <QString>

#include <cstdint>

// The system settings of one program: "ZV2X.ini" in the local data directory (this PC's
// settings) and the plant-wide part in the setup file "ZV2XSystemSetup.zvw" of the shared data
// folder: headline, passwords, transport time limit and, for PCs without serial lines, the zone
// table of the online PC. The online PC is the one whose "ZV2X.ini" gives a serial port to at
// least one zone; only it reads the communication settings and writes the plant-wide part.
//
// Writing changes only the keys the settings own; every other section and key of both files
// stays. Both files are changed under their file lock and replaced atomically, so the setup
// editor saving at the same time loses nothing. "ZV2X.ini" holds the coded SMTP password, so a
// new one is created without access for other users (owner read and write, group read); an
// existing one keeps its mode.
//
// One object per program, used on its main thread; a worker takes its copy with getproperties
// at its start while no other settings operation runs.
class TSettings {
  public:
    explicit TSettings(TLanguage& language = TLanguage::instance());

    // First call only: the three folders of the program with no shared data folder yet.
    void initdirs();
    // Fills the record from both files; a missing file or key gives the key's default.
    void readini();
    // Writes the record into both files. False with the reason in `error` when a file could not
    // be written; a file that exists but could not be read is never replaced.
    bool writeini(QString* error = nullptr);
    // readini, then previous() = the record; returns a copy of the record.
    properties getproperties();

    static QString codepwd(const QString& text, bool encode) { return ::codepwd(text, encode); }
    bool checkzones();
    uint8_t getcomzone(int zone) const;

    // Whether a program shows a window of that title (presence locks in the local data
    // directory); frontendrunning: whether the main program runs.
    bool frontendrunning() const;
    bool windowexists(const QString& title) const;

    // The device path of a serial port as the last readini found it in "ZV2X.ini".
    QString serialportpath(ComPort port) const { return m_portnames.path(port); }

    // The settings dialog's save, once the dialog has taken its controls and checked them:
    // marks the settings saved, writes them and reads them back. False with the reason in
    // `error` when writing failed; the dialog then stays open.
    bool save(QString* error);

    properties& record() { return m_record; }
    const properties& record() const { return m_record; }
    // The settings before the dialog's edits, which the dialog compares against.
    const properties& previous() const { return m_previous; }
    void keepasprevious() { m_previous = m_record; }

    // Cleared by readini, set when the dialog closes by save or cancel.
    bool dialogdone() const { return m_dialogdone; }
    void setdialogdone() { m_dialogdone = true; }
    // Set by the first save of the program's run.
    bool saved() const { return m_saved; }

  private:
    void readsettingsfile();
    // `before`: the record as it was when readini began.
    void readsetupfile(const properties& before);
    bool writesettingsfile(QString* error);
    bool writesetupfile(QString* error);

    TLanguage& m_language;
    properties m_record;
    properties m_previous;
    SerialPortNames m_portnames;
    bool m_dirsDone = false;
    bool m_dialogdone = false;
    bool m_saved = false;
};
