#include "shared/link/historyrepair.h"

#include "platform/recordfile.h"
#include "shared/link/linkrecordslog.h"
#include "shared/model/transport.h"

#include <QByteArray>
#include <QSaveFile>

#include <algorithm>

namespace {

constexpr int64_t recordSize = sizeof(transport);
// Bytes per transfer while the kept part is copied.
constexpr int64_t copyBlockBytes = 1024 * recordSize;

// Length of the file up to the end of its last record that carries its own offset; -1 when a
// record cannot be read.
int64_t soundLength(const RecordFile& history, int64_t size) {
    for (int64_t pos = size / recordSize * recordSize - recordSize; pos >= 0; pos -= recordSize) {
        transport record;
        if (history.readAt(pos, &record, recordSize) != recordSize)
            return -1;
        if (record.ownoffset == pos)
            return pos + recordSize;
    }
    return 0;
}

bool copyFront(const RecordFile& history, int64_t length, QSaveFile& fresh) {
    QByteArray block;
    for (int64_t pos = 0; pos < length; pos += block.size()) {
        block.resize(static_cast<qsizetype>(std::min(copyBlockBytes, length - pos)));
        if (history.readAt(pos, block.data(), block.size()) != block.size() ||
            fresh.write(block) != block.size())
            return false;
    }
    return true;
}

} // namespace

ZvResult repairHistoryTail(const QString& path) {
    RecordFile history;
    if (!history.open(path, RecordFile::Access::ReadOnly))
        return ZvResult::NotOpen;
    const int64_t size = history.size();
    const int64_t keep = size < 0 ? -1 : soundLength(history, size);
    if (keep < 0)
        return ZvResult::Refused;
    if (keep == size)
        return ZvResult::Done;

    QSaveFile fresh(path);
    if (!fresh.open(QIODevice::WriteOnly))
        return ZvResult::Refused;
    // A failure of the last buffered write shows only in the flush; commit would not notice it.
    if (!copyFront(history, keep, fresh) || !fresh.flush()) {
        fresh.cancelWriting();
        return ZvResult::Refused;
    }
    if (!fresh.commit())
        return ZvResult::Refused;
    const int64_t wholeDropped = size / recordSize - keep / recordSize;
    qCWarning(lcLinkRecords).noquote()
        << QStringLiteral("%1: cut from %2 to %3 bytes: %4 whole record(s) without their own "
                          "offset and %5 byte(s) of a torn record dropped")
               .arg(path)
               .arg(size)
               .arg(keep)
               .arg(wholeDropped)
               .arg(size % recordSize);
    return ZvResult::Done;
}
