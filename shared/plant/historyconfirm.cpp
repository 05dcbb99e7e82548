/*
 * Sets the confirmed bit in transport records on file, for a whole history or for one record.
 * confirmhistory walks the file batch by batch, taking the history lock for each batch and
 * sleeping without it in between. Both functions check a record's ownoffset against its position
 * before they write, and both write through writeConfirmed. In the walk, trouble with a single
 * record is counted and passed over, while a failed open, lock or read ends it with a result code.
 */
#include "shared/plant/historyconfirm.h"

#include "platform/recordfile.h"
#include "shared/plant/plantlog.h"

#include <QFileInfo>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int64_t recordSize = sizeof(transport);

// The record a history of the plant link begins with; it stands for no transport.
bool isZeroRecord(const transport& record, int64_t pos) {
    static const transport zero{};
    return pos == 0 && std::memcmp(&record, &zero, sizeof zero) == 0;
}

// Only the flags word: the rest of the record may have changed on file since it was read by a
// writer that does not take the lock.
bool writeConfirmed(RecordFile& file, int64_t pos, uint16_t flags) {
    // The whole flags word is written, so flags must come from a read made under the lock still
    // held; an older copy would undo bits set since.
    const auto confirmed = static_cast<uint16_t>(flags | transportFlagConfirmed);
    return file.writeAt(pos + static_cast<int64_t>(offsetof(transport, flags)), &confirmed,
                        sizeof confirmed);
}

// An interrupted run that met no trouble logs nothing, as its result stays Done.
void report(const QString& path, const ConfirmCounts& counts) {
    if (counts.result != ZvResult::Done)
        qCWarning(lcPlant).noquote()
            << QStringLiteral("%1: mass confirm ended early with result %2 after %3 record(s)")
                   .arg(path)
                   .arg(static_cast<int>(counts.result))
                   .arg(counts.confirmed);
    if (counts.damaged != 0 || counts.failedWrites != 0)
        qCWarning(lcPlant).noquote()
            << QStringLiteral("%1: mass confirm left %2 damaged record(s) alone and could not "
                              "write %3 record(s)")
                   .arg(path)
                   .arg(counts.damaged)
                   .arg(counts.failedWrites);
}

} // namespace

ConfirmCounts confirmhistory(const QString& historyPath, const ConfirmOptions& options,
                             const std::atomic<bool>* interrupt) {
    ConfirmCounts counts;
    if (!QFileInfo::exists(historyPath))
        return counts;
    RecordFile file;
    if (!file.open(historyPath, RecordFile::Access::ReadWrite)) {
        counts.result = ZvResult::NotOpen;
        report(historyPath, counts);
        return counts;
    }
    // At least 1: with 0, each pass would read nothing, the end test 0 < 0 would be false and the
    // loop would not end.
    const int64_t batch = std::max(options.batchRecords, 1);
    std::vector<transport> records(static_cast<size_t>(batch));
    int64_t pos = 0;
    for (;;) {
        // Tested before the lock is taken, so a batch once begun is finished. An interrupt that
        // comes during the last batch leaves interrupted false.
        if (interrupt != nullptr && interrupt->load()) {
            counts.interrupted = true;
            break;
        }
        bool atEnd = false;
        {
            const HistoryLock lock(historyPath, options.lockTimeoutMs);
            if (!lock.isLocked()) {
                counts.result = ZvResult::NotOpen;
                break;
            }
            // The start-up repair of the main program may have put a new file in place.
            file.reopenIfReplaced();
            const int64_t got = file.readAt(pos, records.data(), batch * recordSize);
            const int64_t size = file.size();
            if (got < 0 || size < 0) {
                counts.result = ZvResult::Refused;
                break;
            }
            // Drops a partly written record at the end. With a batch of 1024, 300 whole records
            // mean the end is reached; exactly 1024 mean one more pass, which reads 0 records and
            // ends.
            const int64_t whole = got / recordSize;
            atEnd = whole < batch;
            int64_t i = 0;
            for (; i < whole; ++i) {
                const transport& record = records[static_cast<size_t>(i)];
                const int64_t at = pos + i * recordSize;
                if (record.ownoffset != at) {
                    // The last record may still be in writing; the next run takes it.
                    if (at + recordSize >= size) {
                        atEnd = true;
                        break;
                    }
                    ++counts.damaged;
                    continue;
                }
                // A record of zeros at offset 0 passes the check above, since its ownoffset is 0
                // too, and would otherwise be confirmed.
                if (isZeroRecord(record, at))
                    continue;
                // With the default mask, records confirmed earlier land here, so a second run does
                // not write them again.
                if ((record.flags & options.excludeMask) != 0) {
                    ++counts.left;
                    continue;
                }
                if (writeConfirmed(file, at, record.flags))
                    ++counts.confirmed;
                else
                    ++counts.failedWrites;
            }
            // Damaged records and failed writes are passed as well; this run does not come back to
            // them.
            pos += i * recordSize;
        }
        if (atEnd)
            break;
        std::this_thread::sleep_for(options.pause);
    }
    report(historyPath, counts);
    return counts;
}

ZvResult confirmrecord(const QString& historyPath, HistoryOffset offset, Tan tan,
                       uint16_t excludeMask, int lockTimeoutMs) {
    // Going through uint32_t keeps the position from being negative, whatever the sign of the
    // underlying type.
    const int64_t pos = static_cast<uint32_t>(offset);
    if (pos % recordSize != 0)
        return ZvResult::NotFound;
    const HistoryLock lock(historyPath, lockTimeoutMs);
    if (!lock.isLocked())
        return ZvResult::NotOpen;
    // Opened after the lock is taken, this is the file now at the path, so the reopenIfReplaced()
    // that confirmhistory needs for its long-held handle is not needed here.
    RecordFile file;
    if (!file.open(historyPath, RecordFile::Access::ReadWrite))
        return ZvResult::NotOpen;
    transport record{};
    // An offset past the end gives a short read and so NotFound. The TAN check catches a position
    // that now holds another transport.
    if (file.readAt(pos, &record, recordSize) != recordSize || record.ownoffset != pos ||
        record.tan != static_cast<uint32_t>(tan))
        return ZvResult::NotFound;
    // The confirmed bit is added to the mask here, so even a mask of 0 gives NoMore for a
    // confirmed record.
    if ((record.flags & (excludeMask | transportFlagConfirmed)) != 0)
        return ZvResult::NoMore;
    return writeConfirmed(file, pos, record.flags) ? ZvResult::Done : ZvResult::Refused;
}
