/*
 * Deletes old message log files one at a time under a rule. runstep lists the folder once in name
 * order, then lets nextcleanup decide on the oldest entry with a fresh clock and, for the space
 * rule, a fresh disk reading, and drops each deleted file from its own list. Clock, disk and
 * deletion come in through CleanupEnvironment and can be replaced; the listing reads the real
 * folder.
 */
#include "apps/tools/filemanager/logcleanup.h"

#include "platform/zvpath.h"
#include "shared/model/logfilename.h"
#include "shared/model/zvclock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <utility>

namespace logcleanup {

namespace {

Q_LOGGING_CATEGORY(lcCleanup, "zelva.filemanager")

constexpr QStringView logPrefix = u"ZV20CAN";

} // namespace

CleanupEnvironment CleanupEnvironment::system() {
    return {[] { return zvclock::now(); }, [](const QString& folder) { return diskSpace(folder); },
            [](const QString& path) { return QFile::remove(path); }};
}

QString logfolder(const QString& dataFolder) {
    if (dataFolder.isEmpty())
        return {};
    return zvpath::folder(zvpath::join(dataFolder, canDataFolderName()));
}

std::vector<LogFileEntry> listlogfiles(const QString& folder) {
    std::vector<LogFileEntry> files;
    // QDir takes an empty path as the current directory, so an empty folder must not get that far.
    if (folder.isEmpty())
        return files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({logPrefix.toString() + u'*'}, QDir::Files | QDir::Hidden);
    files.reserve(static_cast<std::size_t>(entries.size()));
    for (const QFileInfo& entry : entries)
        files.push_back({entry.fileName(), fromQDateTime(entry.lastModified())});
    // The listing's own order is the file system's; the rules need name order.
    std::sort(files.begin(), files.end(),
              [](const LogFileEntry& a, const LogFileEntry& b) { return a.name < b.name; });
    return files;
}

LogCleanup::LogCleanup(QString dataFolder, CleanupEnvironment environment)
    : m_dataFolder(std::move(dataFolder)), m_logFolder(logfolder(m_dataFolder)),
      m_environment(std::move(environment)) {}

// Only the space rule asks the disk; if the answer is none, spaceshort says no and the step ends
// without deleting.
std::optional<DiskSpace> LogCleanup::spaceFor(CleanupRule rule) const {
    if (rule != CleanupRule::ShortOfSpace)
        return std::nullopt;
    const std::optional<DiskSpace> space = m_environment.disk(m_dataFolder);
    if (!space)
        qCWarning(lcCleanup).noquote()
            << QStringLiteral("The free space of %1 cannot be read; no log file is deleted for "
                              "want of space.")
                   .arg(m_dataFolder);
    return space;
}

int LogCleanup::runstep(CleanupRule rule, const std::atomic<bool>& stop,
                        const Examining& examining) const {
    std::vector<LogFileEntry> files = listlogfiles(m_logFolder);
    int deleted = 0;
    while (!stop.load()) {
        const CleanupDecision decision =
            nextcleanup(rule, files, m_environment.clock(), spaceFor(rule));
        if (!decision.examined)
            break;
        const auto index = static_cast<std::ptrdiff_t>(*decision.examined);
        const QString path = m_logFolder + files[std::size_t(index)].name;
        // The path is reported even for a file the rule keeps, and before any deletion starts.
        examining(path);
        if (!decision.remove)
            break;
        if (!m_environment.remove(path)) {
            qCWarning(lcCleanup).noquote()
                << QStringLiteral("%1 cannot be deleted; it stays and this clean-up step ends.")
                       .arg(path);
            // Going on would pick the same file again, since it is still first in the list, and
            // the loop might not end.
            break;
        }
        ++deleted;
        // Erasing keeps the name order, so the next oldest file moves up for the following round.
        files.erase(files.begin() + index);
    }
    return deleted;
}

} // namespace logcleanup
