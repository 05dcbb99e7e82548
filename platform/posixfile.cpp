/*
 * Opens first and checks the type on the descriptor afterwards, so the file checked is the file
 * returned even when the name changes hands in between.
 */
#include "platform/posixfile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int openPlainFile(const QString& path, int flags, struct stat& info, mode_t createMode) {
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(native.constData(), flags, createMode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}
