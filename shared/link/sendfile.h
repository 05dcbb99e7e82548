#pragma once

#include "shared/model/canmsg20.h"

#include <QString>

#include <cstdint>

// A send file as a writer holds it. Several programs, on several PCs, append to the same file
// while the gateway reads it and, once it has moved on to a newer one, deletes it. The rules that
// keep every telegram whole and on a file the gateway will still read:
// - A writer never creates a send file: only the gateway does, and a writer that created one
//   would bring back a file the gateway has just deleted and will never read again.
// - A batch is written with one write while the writer holds an exclusive flock on the file
//   itself (over a network share that lock reaches the other PCs). Inside one process the
//   writers also take turns on a mutex, because over NFS and SMB two descriptors of one process
//   do not exclude each other.
// - Under the lock the writer makes sure that the open file still carries its name: a file the
//   gateway deleted (link count 0), or one a network client moved aside when it was deleted while
//   open, is left alone even when a file of the same name exists again.
// - The gateway, before it deletes a finished send file, takes the same exclusive lock on it
//   (through a descriptor open for writing, as network locks require), makes sure it has read it
//   to the end, deletes it and only then lets go.
// No separate lock file exists in "CAN-Data", where it would sit among the send files.
class SendFile {
  public:
    enum class Outcome {
        Written, // every record is on file
        Gone,    // the file no longer carries its name; nothing was written
        Busy,    // another writer kept the lock too long; nothing was written
        Failed,  // the write failed or came short; only `written` records are on file
    };

    struct Appended {
        Outcome outcome = Outcome::Failed;
        int written = 0;       // records on file, from the first on
        uint32_t end = 0;      // with Written: the size of the file after the records
        int64_t tornBytes = 0; // bytes of a torn record at the end that the records replaced
    };

    SendFile() = default;
    ~SendFile();
    SendFile(const SendFile&) = delete;
    SendFile& operator=(const SendFile&) = delete;

    // Opens an existing send file for writing; false when it is missing or not a plain file.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }

    // Appends count records (at least one) with one write behind the last whole record of the
    // file, a torn record left there by a crashed writer being overwritten. Each record's
    // position word becomes its own offset first. A failed or short write is cut back to the
    // last whole record.
    Appended append(canmsg20* records, int count);

  private:
    int m_fd = -1;
    QString m_path;
};
