#pragma once

#include <QString>

#include <cstdint>

// What became of an attempt to delete a send file the gateway has read to its end.
enum class SendFileRemoval {
    Removed, // deleted, or already gone
    Busy,    // a writer holds the file's lock; try again at a later tick
    Grew,    // whole records were appended behind what was read; read them first
    Failed,  // the file could not be opened for the lock or not be deleted
};

// Deletes a finished send file under the writers' lock (see shared/link/sendfile.h): the lock is
// tried once without waiting, since the gateway's thread serves every line and must never stand
// behind a writer. Under the lock the file's size is compared with readEnd, the offset up to
// which it was read, so no telegram that a writer appended meanwhile is lost with the file. Less
// than a record behind readEnd, seen under the lock, is the torn tail of a writer that crashed
// (live writers append whole batches under the lock and cut a failed write back): the file is
// deleted and tornBytes tells how much of a record went with it.
SendFileRemoval removeFinishedSendFile(const QString& path, int64_t readEnd, int64_t& tornBytes);
