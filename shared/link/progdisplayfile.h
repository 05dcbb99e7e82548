#pragma once

#include "platform/recordfile.h"
#include "shared/model/progdisplay.h"
#include "shared/model/resultcodes.h"

#include <QString>

#include <mutex>

inline QString progDisplayFileName() { return QStringLiteral("ZV20Prog.zvw"); }

// The display images of the shared data folder: one image per zone, the image of zone n at n
// times 194 and carrying n in its first byte. The main program empties the file at its start and
// rewrites a zone's image after each display telegram; the programming handset reads it from
// another process at any time. The threads of a program share one instance; it serves one call
// at a time. Handles are opened on first use and kept.
class ProgDisplayFile {
  public:
    explicit ProgDisplayFile(const QString& dbdir);

    const QString& path() const { return m_path; }

    // Writes 256 empty images, each carrying its zone, over the file in place, so that programs
    // that hold it open read the empty images; a longer file is cut to that length. Done, NotOpen
    // when the file can neither be opened nor created, Refused when writing failed.
    ZvResult resetprogfile();
    // Overwrites the image of record.zone. Done, NotOpen when the file cannot be opened (it is
    // never created here), Refused when that image lies beyond the end of the file or the write
    // failed.
    ZvResult writeprog(const progdisplay& record);
    // record.zone names the image. Done when a whole image carrying that zone was read, NotOpen,
    // or Refused; record changes only on Done.
    ZvResult readprog(progdisplay& record);
    void close();

  private:
    const QString m_path;
    std::mutex m_mutex;
    RecordFile m_reader;
    RecordFile m_writer;
};
