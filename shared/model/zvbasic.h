#pragma once

#include "shared/model/resultcodes.h"
#include "shared/model/zvdevice.h"
#include "shared/model/zvdirectorys.h"
#include "shared/model/zvstatus.h"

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

    // The status record of the device id in the record's first two bytes, from the shared data
    // folder. The file is opened read-only for this one read, so no handle outlives the call.
    // Done, NotOpen, or Refused when the record is not there or carries another id.
    ZvResult readstatus(zvstatus& record) const;
    ZvResult readstatus2(zvstatus2& record) const;

  protected:
    zvdirectorys m_dirs;
};
