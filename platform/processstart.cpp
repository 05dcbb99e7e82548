/*
 * Builds the path of a program in the program folder and starts it detached, so it can outlive its
 * starter.
 */
#include "platform/processstart.h"

#include "platform/zvpath.h"

#include <QFileInfo>
#include <QProcess>

QString programPath(const QString& programFolder, const QString& executableName) {
    QString name = executableName;
#ifndef Q_OS_WIN
    // "ZV20Bivex.exe" becomes "ZV20Bivex"; ".EXE" is cut as well.
    if (name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        name.chop(4);
#endif
    return zvpath::join(programFolder, name);
}

bool startProgram(const QString& programFolder, const QString& executableName,
                  const QStringList& arguments) {
    const QString path = programPath(programFolder, executableName);
    const QFileInfo info(path);
    // A folder can carry the execute right too, hence both tests.
    if (!info.isFile() || !info.isExecutable())
        return false;
    return QProcess::startDetached(path, arguments, programFolder);
}
