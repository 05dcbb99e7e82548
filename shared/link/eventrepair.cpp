/*
 * Repairs an event file by measuring how much of its start is worth keeping and replacing the file
 * with a copy of just that part. goodLength finds the cut, copyStart fills the temporary file and
 * renameOver puts it in place. The original is only read until that rename, so a failure before it
 * costs no records. A file shorter than one record takes another way: it is removed, with no copy
 * made.
 */
#include "shared/link/eventrepair.h"

#include "platform/recordfile.h"
#include "shared/link/eventlog.h"
#include "shared/link/eventrecord.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// Records per transfer while the kept records are copied.
constexpr int64_t copyBlockRecords = 4096;

// Bytes at the start of the file up to and including its last good whole record.
int64_t goodLength(const RecordFile& file, int64_t size) {
    // Empty when the name is not that of a month file; eventRecordGood then goes by the check byte
    // alone.
    const std::optional<EventMonth> month = eventFileMonth(QFileInfo(file.path()).fileName());
    // The division drops a torn end, so each step stays on the record grid. With five whole
    // records and half a sixth, where only the fifth fails, the result is four records long.
    for (int64_t end = size / eventRecordSize * eventRecordSize; end > 0; end -= eventRecordSize) {
        event20 record;
        if (file.readAt(end - eventRecordSize, &record, eventRecordSize) == eventRecordSize &&
            eventRecordGood(record, month))
            return end;
    }
    return 0;
}

bool copyStart(const RecordFile& from, RecordFile& to, int64_t length) {
    std::vector<event20> block(copyBlockRecords);
    for (int64_t pos = 0; pos < length;) {
        // The last block may be shorter: 5000 records go over as 4096 and then 904.
        const int64_t want = std::min(length - pos, copyBlockRecords * eventRecordSize);
        if (from.readAt(pos, block.data(), want) != want || !to.writeAt(pos, block.data(), want))
            return false;
        pos += want;
    }
    return true;
}

// Unlike QFile::rename, this rename replaces an existing target, which the repair depends on.
bool renameOver(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(QFileInfo(from).filesystemFilePath(),
                            QFileInfo(to).filesystemFilePath(), error);
    return !error;
}

} // namespace

QString eventRepairPath(const QString& path) {
    // Four characters are cut unchecked, so path must end in ".zvw".
    return path.chopped(4) + QStringLiteral("_new.zvw");
}

ZvResult repairEventFile(const QString& path) {
    RecordFile file;
    if (!file.open(path, RecordFile::Access::ReadOnly))
        return ZvResult::NotOpen;
    const int64_t size = file.size();
    if (size < 0)
        return ZvResult::NotOpen;
    const int64_t keep = goodLength(file, size);
    // An empty file also ends here, as 0 equals 0.
    if (keep == size)
        return ZvResult::Done;

    if (size < eventRecordSize) {
        // Not one whole record: nothing to keep.
        file.close();
        if (!QFile::remove(path))
            return ZvResult::Refused;
        qCWarning(eventCategory).noquote()
            << QStringLiteral("%1: torn record of %2 byte(s) removed with the file")
                   .arg(path)
                   .arg(size);
        return ZvResult::Done;
    }

    const QString temporary = eventRepairPath(path);
    RecordFile copy;
    if (!copy.open(temporary, RecordFile::Access::Create))
        return ZvResult::Refused;
    // A leftover of an earlier repair must not lengthen the copy.
    const bool copied = copy.truncate(0) && copyStart(file, copy, keep);
    // Both handles are closed before the rename, because Windows can refuse to replace a file that
    // is still open.
    copy.close();
    file.close();
    if (!copied || !renameOver(temporary, path)) {
        QFile::remove(temporary);
        return ZvResult::Refused;
    }
    qCWarning(eventCategory).noquote()
        << QStringLiteral("%1: damaged end of %2 byte(s) cut, %3 record(s) kept")
               .arg(path)
               .arg(size - keep)
               .arg(keep / eventRecordSize);
    return ZvResult::Done;
}
