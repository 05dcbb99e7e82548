#pragma once

#include "shared/model/zvdevice.h"
#include "shared/model/zvdirectorys.h"

#include <QString>

// Base of the file-store components: knows the program's folders, the version texts and how a
// device is named on screen. Each instance keeps its own copy of the folders.
class TZVBasic {
  public:
    TZVBasic() = default;
    virtual ~TZVBasic() = default;

    // Sets all three folders. False when the local data directory could not be determined or
    // one of its levels is missing and could not be created; the local data directory is then
    // empty when no base folder was known at all, so no caller can end up writing relative to
    // some arbitrary current directory.
    bool setdbdir(const QString& dbdir);
    zvdirectorys getzvdir() const { return m_dirs; }

    static QString getversion();
    static QString getcopyright();
    static QString meddevstring(const zvdevice& device);

  protected:
    zvdirectorys m_dirs;
};
