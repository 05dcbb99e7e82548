#include "platform/wholefile.h"

#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>

bool WholeFile::reserve() {
    int error;
    do {
        error = ::posix_fallocate(m_file.handle(), 0, static_cast<off_t>(m_size));
    } while (error == EINTR);
    // A file system that cannot take room ahead leaves it to the writes to tell.
    if (error == 0 || error == EOPNOTSUPP || error == EINVAL)
        return true;
    m_error = qt_error_string(error);
    m_file.cancelWriting();
    return false;
}
