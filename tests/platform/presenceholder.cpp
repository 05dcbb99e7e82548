// Usage: presence_holder <lock folder> <title> <report file>
// Takes the title, then writes its process id and current directory (one per line) to the
// report file and waits to be killed; it gives up by itself after a minute so that a failed
// test leaves nothing behind for long.
#include "platform/presencelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    PresenceLock lock;
    if (!lock.hold(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])))
        return 1;
    QFile report(QString::fromLocal8Bit(argv[3]) + QStringLiteral(".part"));
    if (!report.open(QIODevice::WriteOnly))
        return 1;
    report.write(QByteArray::number(::getpid()) + '\n' + QDir::currentPath().toUtf8());
    report.close();
    // Renamed into place so the test never reads half a report.
    if (!report.rename(QString::fromLocal8Bit(argv[3])))
        return 1;
    ::sleep(60);
    return 0;
}
