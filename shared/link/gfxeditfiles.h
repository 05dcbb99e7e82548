#pragma once

#include "platform/recordfile.h"
#include "shared/model/gfxdata.h"
#include "shared/model/gfxeditrecord.h"
#include "shared/model/resultcodes.h"

#include <QString>

#include <cstdint>
#include <mutex>

// The setup editor writes file 0 and the 3D view file 1; each reads the other's.
inline QString gfxEditFileName(uint8_t n) { return QStringLiteral("gfxedit%1.zvw").arg(n); }

// The live edit exchange between the setup editor and the 3D view of one PC: one record at the
// start of a small file in the local data directory, rewritten in place by its writer and read
// whole by the other side, each at its own pace and without a lock between the programs. One
// handle for writing and one for reading, each opened on first use and kept while calls name the
// same file. The threads of a program share one instance; it serves one call at a time.
class GfxEditFiles {
  public:
    explicit GfxEditFiles(const QString& localdir);

    QString path(uint8_t n) const;

    // Done when exchange file n is open for writing. A missing file is made empty and NotOpen is
    // given: the writer writes again on its next tick, into the file then there.
    ZvResult opengfxeditwrite(uint8_t n);
    // Done when exchange file n is open for reading, else NotOpen.
    ZvResult opengfxeditread(uint8_t n);

    // Puts the record (id, gfx, waypoint) at the start of exchange file n. Done, NotOpen (also
    // on the first call, which makes the missing file), or Refused when the write failed.
    ZvResult writegfxedit(const gfxdata& gfx, uint16_t id, uint8_t n, uint8_t waypoint);
    // Reads the record at the start of exchange file n. Done; NoMore when the file ends before a
    // whole record (the other side has not written one yet); Refused when it cannot be opened or
    // read. gfx, id and waypoint change only on Done.
    ZvResult readgfxedit(gfxdata& gfx, uint16_t& id, uint8_t n, uint8_t& waypoint);

    void close();

  private:
    ZvResult openWrite(uint8_t n);
    ZvResult openRead(uint8_t n);

    const QString m_localdir;
    std::mutex m_mutex;
    RecordFile m_writer;
    RecordFile m_reader;
};
