/*
 * Opens and saves the system setup file through an IniDocument and remembers how the last opening
 * went. opensetup tells a file that is not there from a folder that cannot be reached, and
 * savesetup relies on that state, so opening comes first. edit takes another way and changes the
 * file by its path, without the loaded document.
 */
#include "shared/link/systemsetupfile.h"

#include "platform/zvpath.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool folderOfFileExists(const QString& path) { return QFileInfo(path).absoluteDir().exists(); }

} // namespace

SystemSetupFile::SystemSetupFile(const QString& dataFolder) : m_path(path(dataFolder)) {
    // It holds the password hashes.
    m_document.setNewFile(IniDocument::NewFile::Private);
}

QString SystemSetupFile::path(const QString& dataFolder) {
    return zvpath::join(dataFolder, systemSetupFileName.toString());
}

SetupFileState SystemSetupFile::opensetup() {
    m_error.clear();
    // The order matters: a failed open is first checked against an existing file, and the folder
    // is looked at only when there is none.
    if (m_document.open(m_path))
        m_state = SetupFileState::Loaded;
    else if (QFileInfo::exists(m_path))
        m_state = SetupFileState::Unreadable;
    else if (folderOfFileExists(m_path))
        m_state = SetupFileState::Missing;
    else
        m_state = SetupFileState::FolderMissing;
    // A missing file in an existing folder is a normal start for a new setup, so it leaves the
    // error text empty.
    if (m_state != SetupFileState::Loaded && m_state != SetupFileState::Missing)
        m_error = m_document.errorString();
    return m_state;
}

bool SystemSetupFile::savesetup() {
    // Once the share is back, the file may well be there: an empty table must not replace it.
    if (m_state == SetupFileState::FolderMissing) {
        m_error = QStringLiteral("%1 could not be reached when it was opened, so it is not "
                                 "written.")
                      .arg(m_path);
        return false;
    }
    if (!m_document.save()) {
        m_error = m_document.errorString();
        return false;
    }
    m_error.clear();
    return true;
}

bool SystemSetupFile::edit(const QString& dataFolder,
                           const std::function<void(IniDocument&)>& change, QString* error) {
    // Neither m_document nor m_state takes part, so an object that has already loaded the file
    // does not show this change.
    return IniDocument::update(path(dataFolder), change, error, IniDocument::NewFile::Private);
}
