// Usage: log_appender <shared data folder> <report file>
// Another program writing the plant's files, as the gateway and the main program do: appends
// records 1 onwards of appended::logRecord to the message log (beginning the next hour's file
// every appended::logRecordsPerHour records) and of appended::historyRecord to the history, some of
// them in two parts with a pause between. Then creates the empty report file and ends.
#include "platform/zvpath.h"
#include "shared/model/logfilename.h"
#include "shared/model/zvfahrt.h"
#include "tests/model/appendedrecords.h"

#include <QFile>
#include <QString>

#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

bool writeAll(int fd, const char* bytes, int length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, bytes, static_cast<size_t>(length));
        if (n <= 0)
            return false;
        bytes += n;
        length -= static_cast<int>(n);
    }
    return true;
}

template <typename Record> bool append(int fd, const Record& record, int i) {
    const auto* bytes = reinterpret_cast<const char*>(&record);
    constexpr int size = sizeof(Record);
    if (!appended::torn(i))
        return writeAll(fd, bytes, size);
    const int cut = appended::cutAt(i, size);
    if (!writeAll(fd, bytes, cut))
        return false;
    std::this_thread::sleep_for(1ms);
    return writeAll(fd, bytes + cut, size - cut);
}

int openForAppend(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                  0666);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const QString dataDir = QString::fromLocal8Bit(argv[1]);
    const QString logFolder = zvpath::join(dataDir, canDataFolderName());
    const auto logPath = [&](int i) {
        return zvpath::join(logFolder, canLogFileName(appended::hourOfLogRecord(i)));
    };
    int log = openForAppend(logPath(1));
    const int history = openForAppend(zvpath::join(dataDir, historyFileName()));
    if (log < 0 || history < 0)
        return 1;
    for (int i = 1; i < appended::recordCount; ++i) {
        // The hour's file is finished before the next one is begun, as the gateway does.
        if (i % appended::logRecordsPerHour == 0) {
            ::close(log);
            log = openForAppend(logPath(i));
            if (log < 0)
                return 1;
        }
        if (!append(log, appended::logRecord(i), i) ||
            !append(history, appended::historyRecord(i), i))
            return 1;
        // The readers catch up and wait at the end before the last record of each hour, which
        // the next hour's file follows at once.
        if (i % appended::logRecordsPerHour == appended::logRecordsPerHour - 2)
            std::this_thread::sleep_for(2ms);
    }
    ::close(log);
    ::close(history);

    QFile report(QString::fromLocal8Bit(argv[2]));
    return report.open(QIODevice::WriteOnly) ? 0 : 1;
}
