#pragma once

#include "apps/tools/filemanager/logcleanuprules.h"

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

namespace logcleanup {

// What a clean-up step needs of the world, so that tests can set the time and the disk.
struct CleanupEnvironment {
    std::function<ZvDateTime()> clock;
    // Size and free space of the disk that holds a folder; none when it cannot be asked.
    std::function<std::optional<DiskSpace>(const QString& folder)> disk;
    std::function<bool(const QString& path)> remove;

    // The PC's clock, the disk of the folder and the file system.
    static CleanupEnvironment system();
};

// "CAN-Data" of the data folder, with a trailing separator; empty without a data folder.
QString logfolder(const QString& dataFolder);

// The plain files of a folder whose names begin with "ZV20CAN", in name order, with their last
// write time. Empty when the folder is missing or cannot be read.
std::vector<LogFileEntry> listlogfiles(const QString& folder);

// One clean-up step over the message log of a data folder. The folder is listed once per step;
// then the step deletes one file at a time, oldest first, and asks the rule again after each,
// with the time and (for the space rule) the free space read afresh.
class LogCleanup {
  public:
    // The full path of the file being looked at, before the rule decides on it.
    using Examining = std::function<void(const QString& path)>;

    // An empty data folder stands for none: every step ends at once.
    explicit LogCleanup(QString dataFolder,
                        CleanupEnvironment environment = CleanupEnvironment::system());

    // Runs the step until the rule keeps the oldest file, no file is left, a deletion fails or
    // stop is set; returns the number of files deleted. A file that cannot be deleted stays and
    // ends the step; it is reported, like a disk that cannot be asked.
    int runstep(CleanupRule rule, const std::atomic<bool>& stop, const Examining& examining) const;

  private:
    std::optional<DiskSpace> spaceFor(CleanupRule rule) const;

    QString m_dataFolder;
    QString m_logFolder;
    CleanupEnvironment m_environment;
};

} // namespace logcleanup
