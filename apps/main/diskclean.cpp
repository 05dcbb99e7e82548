/*
 * Decides whether the log clean-up is due, from the drive's free space and the age of the first
 * log file.
 */
#include "apps/main/diskclean.h"

#include "platform/zvpath.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr qint64 maxLogAgeDays = 366;
constexpr char16_t logFolderName[] = u"CAN-Data";
constexpr char16_t logFilePattern[] = u"ZV20CAN*";

} // namespace

bool cleanupDue(const std::optional<DiskSpace>& space,
                const std::optional<QDateTime>& firstLogModified, const QDateTime& now) {
    // With 500 GB in total the limit is 100 GB: 99 GB available makes it due, exactly 100 GB does
    // not.
    if (!space || double(space->total) * 0.2 > double(space->available))
        return true;
    // Counted in seconds, so it turns due one second after 366 full days; without a log file, age
    // never counts.
    return firstLogModified && firstLogModified->secsTo(now) > maxLogAgeDays * 24 * 3600;
}

std::optional<QDateTime> firstLogFileTime(const QString& dbdir) {
    const QDir folder(zvpath::join(dbdir, QString::fromUtf16(logFolderName)));
    const QFileInfoList entries =
        folder.entryInfoList({QString::fromUtf16(logFilePattern)},
                             QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    if (entries.isEmpty())
        return std::nullopt;
    return entries.first().lastModified();
}

bool cleanupDueNow(const QString& dbdir, const QDateTime& now) {
    return cleanupDue(diskSpace(dbdir), firstLogFileTime(dbdir), now);
}
