/*
 * Feeds a QSaveFile and counts its bytes; the steps run open(), reserve(), write() as often as
 * needed, then commit().
 */
#include "platform/wholefile.h"

WholeFile::WholeFile(const QString& path, int64_t size) : m_file(path), m_size(size) {}

bool WholeFile::open() { return m_file.open(QIODevice::WriteOnly) || failed(); }

bool WholeFile::write(const void* data, int64_t length) {
    if (m_file.write(static_cast<const char*>(data), length) != length)
        return failed();
    m_written += length;
    return true;
}

bool WholeFile::commit() {
    // With 90 of 100 bytes written the old file stays in place.
    if (m_written != m_size) {
        m_error = QStringLiteral("%1 of %2 bytes written").arg(m_written).arg(m_size);
        m_file.cancelWriting();
        return false;
    }
    return m_file.commit() || failed();
}

// Returns false so that a step can end in "|| failed()".
bool WholeFile::failed() {
    m_error = m_file.errorString();
    m_file.cancelWriting();
    return false;
}
