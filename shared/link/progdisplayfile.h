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
// at a time. Handles are opened on first use and kept, and follow the name to a new file.
class ProgDisplayFile {
  public:
    explicit ProgDisplayFile(const QString& dbdir);

    const QString& path() const { return m_path; }

    // Puts a new file of 256 empty images, each carrying its zone, under the name in one step;
    // the old file stays whole as it was when that fails. Done, NotOpen when the new file cannot
    // be created, Refused when the disk had not the room or a write failed; reason, when given,
    // then says why.
    ZvResult resetprogfile(QString* reason = nullptr);
    // Overwrites the image of record.zone. Done, NotOpen when the file cannot be opened (it is
    // never created here), Refused when that image lies beyond the end of the file or the write
    // failed.
    ZvResult writeprog(const progdisplay& record);
    // record.zone names the image. Done when a whole image carrying that zone was read, NotOpen,
    // or Refused (also for a file that is not a whole number of images long); record changes
    // only on Done.
    ZvResult readprog(progdisplay& record);
    void close();

  private:
    const QString m_path;
    std::mutex m_mutex;
    RecordFile m_reader;
    RecordFile m_writer;
};
