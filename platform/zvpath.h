#pragma once

#include <QString>

// Every file and folder path of the suite is built here, so that names stay exactly as the
// programs expect them (the file system is case-sensitive) and no code needs the process's
// current directory. Folders are kept with a trailing separator because the programs append
// file names to them directly.
namespace zvpath {

// The folder with exactly one trailing separator; an empty folder stays empty.
QString folder(const QString& path);

// A full path for a name (which may contain sub-folders separated by '/') inside a folder.
// An empty folder stands for the process's current directory, resolved to an absolute path.
QString join(const QString& folder, const QString& name);

} // namespace zvpath
