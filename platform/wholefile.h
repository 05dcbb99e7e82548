#pragma once

#include <QSaveFile>
#include <QString>

#include <cstdint>

// A new file of a known size, put under its name in one step. It is built beside the name and
// renamed over it only once all of it is on disk, so that a program reading the name, on this PC
// or another, finds the old file whole or the new one whole, never a part of either; a disk
// without room for the new file leaves the old one as it was. Room for the whole file is taken
// before the first byte is written, so that a full disk refuses it at once. A file that is not
// committed is removed with the object.
class WholeFile {
  public:
    WholeFile(const QString& path, int64_t size);

    // Creates the new file beside the name. False when it cannot be created there (no folder,
    // a folder under the name, no rights).
    bool open();
    // Takes room on disk for all of the file. False when the disk has not the room.
    bool reserve();
    // Appends to the new file. False when the disk took less.
    bool write(const void* data, int64_t length);
    // Puts the new file under the name when exactly its size was written; otherwise, or when the
    // rename fails, the name keeps what it had and the new file is removed.
    bool commit();
    // Why the last step that failed did, in the system's words.
    QString errorString() const { return m_error; }

  private:
    bool failed();

    QSaveFile m_file;
    int64_t m_size;
    int64_t m_written = 0;
    QString m_error;
};
