// Usage: event_appender <shared data folder> <report file>
// Another program writing the event files, as a main program on another PC of the plant does
// over the network: appends records 1 onwards of appendedevents::record to the month files,
// every third one in two parts and every third one as zeros first, filled in afterwards. Then
// creates the empty report file and ends.
#include "platform/zvpath.h"
#include "shared/link/eventfilename.h"
#include "tests/link/appendedevents.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

bool writeAt(int fd, const char* bytes, int length, off_t pos) {
    while (length > 0) {
        const ssize_t n = ::pwrite(fd, bytes, static_cast<size_t>(length), pos);
        if (n <= 0)
            return false;
        bytes += n;
        length -= static_cast<int>(n);
        pos += n;
    }
    return true;
}

bool append(int fd, int i) {
    using namespace appendedevents;
    const event20 e = record(i);
    const auto* bytes = reinterpret_cast<const char*>(&e);
    constexpr int size = sizeof(event20);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return false;
    const off_t end = info.st_size;
    switch (wayOf(i)) {
    case Way::Whole:
        return writeAt(fd, bytes, size, end);
    case Way::TwoParts:
        if (!writeAt(fd, bytes, cutOf(i), end))
            return false;
        std::this_thread::sleep_for(1ms);
        return writeAt(fd, bytes + cutOf(i), size - cutOf(i), end + cutOf(i));
    case Way::ZerosFirst:
        if (::ftruncate(fd, end + size) != 0)
            return false;
        std::this_thread::sleep_for(1ms);
        return writeAt(fd, bytes, size, end);
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const QString folder = zvpath::join(QString::fromLocal8Bit(argv[1]), eventDataFolderName());
    QDir().mkpath(folder);
    int fd = -1;
    EventMonth month = -1;
    for (int i = 1; i < appendedevents::recordCount; ++i) {
        const EventMonth wanted = eventMonthOf(appendedevents::timeOf(i));
        if (wanted != month) {
            if (fd >= 0)
                ::close(fd);
            fd = ::open(QFile::encodeName(zvpath::join(folder, eventFileName(wanted))).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0)
                return 1;
            month = wanted;
        }
        if (!append(fd, i))
            return 1;
        std::this_thread::sleep_for(200us);
    }
    ::close(fd);
    QFile report(QString::fromLocal8Bit(argv[2]));
    return report.open(QIODevice::WriteOnly) ? 0 : 1;
}
