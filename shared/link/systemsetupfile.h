#pragma once

#include "shared/services/inidocument.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>

// The plant configuration of an installation: "ZV2XSystemSetup.zvw" in the shared data folder,
// an ini file with one section per node, the device index, one section per user and the
// plant-wide part of the settings. The setup editor and the settings of the online PC write it;
// every program reads it.
//
// One object holds one loaded copy of the file, apart from the program's other ini files, so a
// run of reads and writes between opensetup and savesetup is never interrupted by another ini
// file being opened. The keys are read and written through the functions of setupindex.h and the
// record files (setupccrecords.h, setupdevicerecord.h, setupgfxrecord.h, setupuserrecord.h) on
// document().
inline constexpr QStringView systemSetupFileName = u"ZV2XSystemSetup.zvw";

// What opensetup found. A file that is there but could not be read is never replaced: writers
// stop with lasterror(), readers keep what they loaded before.
enum class SetupFileState : uint8_t {
    Missing = 0,       // no file yet: every reader gives its defaults, the first save creates it
    Loaded = 1,        // read whole
    Unreadable = 2,    // the file is there but could not be read
    FolderMissing = 3, // the shared data folder cannot be reached (a share that is down)
};

class SystemSetupFile {
  public:
    explicit SystemSetupFile(const QString& dataFolder);

    static QString path(const QString& dataFolder);
    const QString& path() const { return m_path; }

    // Loads the whole file; the document is empty unless the state is Loaded.
    SetupFileState opensetup();
    // Writes the whole document back to the file atomically. False when it could not be
    // written, or when the last opensetup did not find the folder or could not read the file
    // (the plant's configuration may be there after all): lasterror() says why, and the file on
    // disk is unchanged.
    bool savesetup();
    // Why the last opensetup or savesetup failed, for the user.
    const QString& lasterror() const { return m_error; }

    IniDocument& document() { return m_document; }
    const IniDocument& document() const { return m_document; }

    // One whole change of the file as every writer should make it: under the file's lock,
    // load, let `change` set its keys, save. False with the reason in `error` when the lock
    // cannot be taken (also when the folder is missing), the file is there but cannot be read,
    // or the save fails; the file is then unchanged.
    static bool edit(const QString& dataFolder, const std::function<void(IniDocument&)>& change,
                     QString* error = nullptr);

  private:
    QString m_path;
    IniDocument m_document;
    SetupFileState m_state = SetupFileState::Missing;
    QString m_error;
};
