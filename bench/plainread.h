#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

// The baseline every store is measured against: one positional read per record, nothing else.
template <typename Record> int plainPass(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    Record record;
    int count = 0;
    for (off_t pos = 0; ::pread(fd, &record, sizeof record, pos) == sizeof record;
         pos += sizeof record)
        ++count;
    ::close(fd);
    return count;
}
