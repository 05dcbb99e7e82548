#pragma once

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// A small file system of its own mounted on a folder while the object lives, so that a test can
// fill it and have the writes of the code under test fail with ENOSPC, as on a full share. It
// needs the right to mount (root); mounted() tells whether it is there. The folder should be
// empty: what it held is hidden until the file system is gone.
class SmallDisk {
  public:
    SmallDisk(const QString& folder, uint64_t bytes)
        : m_folder(QFile::encodeName(folder)), m_filler(m_folder + "/filler") {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            options.constData()) == 0;
    }
    ~SmallDisk() {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }

    uint64_t available() const {
        struct statvfs info {};
        if (::statvfs(m_folder.constData(), &info) != 0)
            return 0;
        return uint64_t{info.f_bavail} * uint64_t{info.f_frsize};
    }
    // Takes all the room but `room` bytes with a file of its own. False when it could not.
    bool fillLeaving(uint64_t room) {
        const uint64_t free = available();
        if (free <= room)
            return true;
        const int fd = ::open(m_filler.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        struct stat info {};
        const bool taken =
            ::fstat(fd, &info) == 0 &&
            ::posix_fallocate(fd, info.st_size, static_cast<off_t>(free - room)) == 0;
        ::close(fd);
        return taken;
    }
    // Gives back the room the filler took.
    void freeRoom() { ::unlink(m_filler.constData()); }

  private:
    QByteArray m_folder;
    QByteArray m_filler;
    bool m_mounted = false;
};
