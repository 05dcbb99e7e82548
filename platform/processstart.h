#pragma once

#include <QString>
#include <QStringList>

// Programs start each other by bare executable name ("ZV20Bivex.exe") from the program folder.
// The name maps to the built program in that folder; arguments go as a list, never through a
// shell, and the new process runs with the program folder as its current directory.
QString programPath(const QString& programFolder, const QString& executableName);

bool startProgram(const QString& programFolder, const QString& executableName,
                  const QStringList& arguments = {});
