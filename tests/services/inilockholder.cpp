// Usage: ini_lock_holder <ini file> <report file> <milliseconds>
// Another program of the suite changing a shared ini file: inside IniDocument::update (the file's
// lock taken, the file loaded) it writes [Holder] Edited=True, creates the report file to say it
// holds the lock, and keeps the lock that long before the save. Exits with 0 when the update
// succeeded.
#include "shared/services/inidocument.h"

#include <QFile>
#include <QThread>

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    const QString ini = QString::fromLocal8Bit(argv[1]);
    const QString report = QString::fromLocal8Bit(argv[2]);
    const unsigned long holdMs = QByteArray(argv[3]).toULong();
    bool reported = false;
    const bool updated = IniDocument::update(ini, [&](IniDocument& document) {
        document.writeBool(QStringLiteral("Holder"), QStringLiteral("Edited"), true);
        // Renamed into place so the test never sees the report before it is complete.
        QFile part(report + QStringLiteral(".part"));
        reported = part.open(QIODevice::WriteOnly) && part.write("locked") == 6 && part.flush() &&
                   part.rename(report);
        QThread::msleep(holdMs);
    });
    return updated && reported ? 0 : 1;
}
