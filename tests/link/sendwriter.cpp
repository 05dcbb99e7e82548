// Usage: send_writer <shared data folder> <writer> <count> <ready file> <go file>
// Another program of the plant sending at the same time as a test: creates the ready file, waits
// for the go file, then sends telegrams 0 to count - 1 of sent::telegram(writer, i) through its
// own send queue, flushing as sent::flushesWith says. Ends with 0 when every call was done.
#include "shared/link/sendqueue.h"
#include "tests/link/senttelegrams.h"

#include <QFile>
#include <QString>

#include <chrono>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 6)
        return 2;
    const QString dataFolder = QString::fromLocal8Bit(argv[1]);
    const auto writer = static_cast<uint8_t>(QByteArray(argv[2]).toInt());
    const int count = QByteArray(argv[3]).toInt();
    QFile ready(QString::fromLocal8Bit(argv[4]));
    if (!ready.open(QIODevice::WriteOnly))
        return 1;
    ready.close();
    const QString go = QString::fromLocal8Bit(argv[5]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!QFile::exists(go)) {
        if (std::chrono::steady_clock::now() > deadline)
            return 1;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    SendQueue queue(dataFolder);
    for (int i = 0; i < count; ++i) {
        canmsg20 m = sent::telegram(writer, i);
        if (queue.sendcan(m, sent::flushesWith(i, count)) != ZvResult::Done)
            return 1;
    }
    return 0;
}
