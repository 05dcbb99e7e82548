#include "shared/link/sendfilefinder.h"

#include "platform/zvpath.h"
#include "shared/link/sendfilename.h"
#include "shared/model/logfilename.h"

#include <QDirIterator>
#include <QFileInfo>

SendFileFinder::SendFileFinder(const QString& dataFolder)
    : m_folder(zvpath::join(dataFolder, canDataFolderName())) {}

ZvResult SendFileFinder::findsendcan(SendFindMode mode, QString& path) {
    if (!QFileInfo(m_folder).isDir()) {
        path = m_folder;
        return ZvResult::FolderMissing;
    }
    // Writers search at every flush while the gateway may have left many files behind, so the
    // listing is walked once without sorting: the names each mode needs are picked on the way.
    QString first;
    QString last;
    QString after; // the nearest name after the remembered one
    bool listed = false;
    QDirIterator it(m_folder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!isSendFileName(name))
            continue;
        if (first.isEmpty() || name < first)
            first = name;
        if (name > last)
            last = name;
        if (name == m_current)
            listed = true;
        else if (name > m_current && (after.isEmpty() || name < after))
            after = name;
    }

    QString found;
    switch (mode) {
    case SendFindMode::First:
        found = first;
        break;
    case SendFindMode::Next:
        if (listed)
            found = after;
        break;
    case SendFindMode::Last:
        found = last;
        break;
    }
    // A search that finds nothing has walked to the end of the listing and stays there.
    m_current = found.isEmpty() ? last : found;
    path = zvpath::join(m_folder, m_current);
    return found.isEmpty() ? ZvResult::NotFound : ZvResult::Done;
}
