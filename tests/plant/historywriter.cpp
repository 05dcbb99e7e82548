// Another program writing the master history while a mass confirm runs, as the event processing
// of the main program does: under the history lock it appends transports (linked to the earlier
// records of their TAN) and completes transports by a read-modify-write of the whole record,
// holding the lock a while between the read and the write. It aims at the first transport the
// mass confirm has not reached yet, where a lost update would show.
//
//     history_writer <history> <ready file> <stop file>
//
// Makes the ready file once it runs, works until the stop file exists, then prints
// "<completions> <appends>".
#include "platform/recordfile.h"
#include "shared/model/transport.h"
#include "shared/model/zvfahrt.h"
#include "shared/plant/historylock.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int64_t recordSize = sizeof(transport);

// The first record from `from` on that carries no confirmation yet; the last one when all do.
int64_t firstUnconfirmed(const RecordFile& file, int64_t from, int64_t count) {
    transport t{};
    for (int64_t n = from; n < count; ++n)
        if (file.readAt(n * recordSize, &t, recordSize) == recordSize &&
            (t.flags & transportFlagConfirmed) == 0)
            return n;
    return count - 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const QString path = args[1];
    RecordFile file;
    if (!file.open(path, RecordFile::Access::ReadWrite))
        return 3;
    const int64_t original = file.size() / recordSize;
    TZVFahrt appender;
    appender.init(path);
    QFile(args[2]).open(QIODevice::WriteOnly);

    uint64_t completions = 0;
    uint64_t appends = 0;
    int64_t front = 1;
    while (!QFile::exists(args[3])) {
        // Between two changes the lock is free for a while, as between the event processing's
        // writes: another program looks for it only every few milliseconds.
        if (completions != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        const HistoryLock lock(path, 10000);
        if (!lock.isLocked())
            return 4;
        front = firstUnconfirmed(file, front, original);
        transport t{};
        if (file.readAt(front * recordSize, &t, recordSize) != recordSize)
            return 5;
        // The window in which a writer without the lock would lose what was written meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        t.value += 1;
        t.endtime = 45000.0 + static_cast<double>(completions);
        t.flags |= transportFlagClosed;
        if (!file.writeAt(front * recordSize, &t, recordSize))
            return 6;
        ++completions;
        if (completions % 4 == 0) {
            transport added{};
            added.tan = 1000 + static_cast<uint32_t>(appends % 50);
            added.error = transportNoError;
            if (appender.writefahrt(added) != ZvResult::Done)
                return 7;
            ++appends;
        }
    }
    std::printf("%llu %llu\n", static_cast<unsigned long long>(completions),
                static_cast<unsigned long long>(appends));
    return 0;
}
