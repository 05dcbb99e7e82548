/*
 * Launches the holder program and polls for its report file, pausing 10 ms after each of up to
 * 1000 tries, so start gives up after about ten seconds.
 */
#include "tests/platform/holderprocess.h"

#include "platform/processstart.h"

#include <QFile>
#include <QThread>

#include <csignal>

bool HolderProcess::start(const QString& lockFolder, const QString& title,
                          const QString& reportPath) {
    if (!startProgram(QStringLiteral(PRESENCE_HOLDER_FOLDER),
                      QStringLiteral(PRESENCE_HOLDER_NAME ".exe"), {lockFolder, title, reportPath}))
        return false;
    for (int i = 0; i < 1000; ++i) {
        QFile report(reportPath);
        if (report.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = report.readAll().split('\n');
            // value gives an empty array for a missing line and toInt gives 0 for bad text, so an
            // unusable report makes start return false.
            pid = lines.value(0).toInt();
            currentDirectory = QString::fromUtf8(lines.value(1));
            return pid > 0;
        }
        QThread::msleep(10);
    }
    return false;
}

void HolderProcess::kill() {
    // Signalling pid 0 would hit the caller's own process group.
    if (pid > 0)
        ::kill(pid, SIGKILL);
}
