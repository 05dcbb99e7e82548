#include "shared/link/canlogrepair.h"

#include <QSaveFile>

#include <vector>

namespace {

constexpr int64_t recordSize = sizeof(canmsg20);
constexpr int64_t blockRecords = 2048;

} // namespace

LogRewrite rewriteLogFile(TZVCAN& can) {
    LogRewrite rewrite;
    // The copy gets a name of its own beside the file (or none until it is renamed), so two
    // programs repairing at once do not write into one copy, and a copy left by a crash is never
    // taken for an hour of the log.
    QSaveFile copy(can.openpath());
    // Unbuffered, so that each write reaches the system here and one cut short is seen below.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        can.shutdown();
        return {ZvResult::Refused};
    }
    std::vector<canmsg20> block(blockRecords);
    std::vector<canmsg20> fitting;
    fitting.reserve(blockRecords);
    int64_t pos = 0;
    for (;;) {
        const int64_t got = can.readrecords(pos, block.data(), blockRecords);
        // A file that cannot be read to its end keeps what it holds: the rest is not damaged.
        if (got < 0) {
            can.shutdown();
            return {ZvResult::Refused};
        }
        fitting.clear();
        for (int64_t i = 0; i < got; ++i) {
            canmsg20 record = block[static_cast<size_t>(i)];
            if (!can.fitsfile(record, pos + i * recordSize)) {
                ++rewrite.removed;
                continue;
            }
            record.position = makeCanPosition(
                static_cast<uint32_t>((rewrite.kept + static_cast<int64_t>(fitting.size())) *
                                      recordSize),
                canLine(record));
            fitting.push_back(record);
        }
        // A write cut short (a full disk, a size limit) is not remembered by the copy, and
        // committing it would put a shortened log in place.
        const auto bytes = static_cast<qint64>(fitting.size() * sizeof(canmsg20));
        if (copy.write(reinterpret_cast<const char*>(fitting.data()), bytes) != bytes) {
            can.shutdown();
            return {ZvResult::Refused};
        }
        rewrite.kept += static_cast<int64_t>(fitting.size());
        pos += got * recordSize;
        if (got < blockRecords)
            break;
    }
    if (can.filesize() > pos)
        ++rewrite.removed;
    // Closed before the rename, which some systems refuse for an open file.
    can.shutdown();
    if (!copy.commit())
        return {ZvResult::Refused};
    return rewrite;
}
