// Another program following the message log with its own reader while the gateway writes it:
// prints the number (sender, receiver) of every record it reads, one a line, until it has read
// the expected count or ten seconds passed without a new record.
//
// canlog_follower <shared data folder> <count> <start time> <ready file>

#include "shared/model/zvcan.h"

#include <QFile>
#include <QString>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 5)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const long count = std::strtol(argv[2], nullptr, 10);
    const double start = std::strtod(argv[3], nullptr);
    TZVCAN log;
    log.init(folder, start);
    QFile(QString::fromLocal8Bit(argv[4])).open(QIODevice::WriteOnly);

    using Clock = std::chrono::steady_clock;
    auto lastNews = Clock::now();
    bool begun = false;
    long seen = 0;
    while (seen < count && Clock::now() - lastNews < std::chrono::seconds(10)) {
        canmsg20 m{};
        const ZvResult r = log.readcan(m, begun ? CanReadMode::Next : CanReadMode::First);
        if (r != ZvResult::Done) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        begun = true;
        lastNews = Clock::now();
        std::printf("%d\n", m.sender | m.receiver << 8);
        ++seen;
    }
    return 0;
}
