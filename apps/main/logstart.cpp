#include "apps/main/logstart.h"

#include "platform/zvpath.h"
#include "shared/link/eventfind.h"
#include "shared/model/logfilename.h"

#include <algorithm>
#include <array>

namespace {

constexpr int64_t logRecordSize = sizeof(canmsg20);
constexpr int64_t eventSize = sizeof(event20);
// Records read at once while looking for the first valid one.
constexpr int64_t chunkRecords = 256;

std::optional<canmsg20> firstInFile(TZVCAN& can, const QString& path,
                                    std::optional<ZvDateTime> after) {
    if (can.opencanfilebyname(path) != ZvResult::Done)
        return std::nullopt;
    const int64_t size = can.filesize();
    std::array<canmsg20, chunkRecords> chunk;
    for (int64_t pos = 0; pos + logRecordSize <= size; pos += chunkRecords * logRecordSize) {
        const int64_t got = can.readrecords(pos, chunk.data(), chunkRecords);
        if (got <= 0)
            return std::nullopt;
        for (int64_t i = 0; i < got; ++i) {
            const canmsg20& record = chunk[static_cast<size_t>(i)];
            const int64_t at = pos + i * logRecordSize;
            // A damaged time may name another hour's file, which the read below would open in
            // place of this one.
            if (!can.fitsfile(record, at) || (after && !(record.time > *after)))
                continue;
            // The reader's own read checks the rest and, when the record passes, stands on it.
            canmsg20 taken;
            if (can.readcan(taken, CanReadMode::AtOffset, static_cast<uint32_t>(at), record.time) ==
                ZvResult::Done)
                return taken;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<event20> lastGoodEvent(EventReader& reader, const QString& eventFolder) {
    event20 event{};
    EventRecordNo recno{};
    if (reader.readevent(event, EventReadMode::Last, QString(), 0, recno) == ZvResult::Done)
        return event;
    const std::optional<QStringList> names = eventFileNames(eventFolder);
    if (!names)
        return std::nullopt;
    for (auto name = names->crbegin(); name != names->crend(); ++name) {
        const QString path = zvpath::join(eventFolder, *name);
        if (reader.openeventfile(path, 0) != ZvResult::Done)
            continue;
        for (int64_t n = reader.filesize() / eventSize - 1; n >= 0; --n) {
            recno = EventRecordNo{static_cast<uint32_t>(n)};
            if (reader.readevent(event, EventReadMode::AtRecord, path, 0, recno) == ZvResult::Done)
                return event;
        }
    }
    return std::nullopt;
}

std::optional<canmsg20> firstRecordAfter(TZVCAN& can, const QString& dbdir,
                                         std::optional<ZvDateTime> after) {
    // A file kept open from an earlier look may have been replaced since; open each afresh.
    can.shutdown();
    const QString folder = zvpath::join(dbdir, canDataFolderName());
    const QStringList names = canLogFileNames(folder);
    // Every record of a file lies in the file's hour, so files of earlier hours hold none later.
    const QString firstName = after ? TZVCAN::candbname(*after) : QString();
    for (const QString& name : names) {
        if (name < firstName)
            continue;
        if (const std::optional<canmsg20> found =
                firstInFile(can, zvpath::join(folder, name), after))
            return found;
    }
    return std::nullopt;
}
