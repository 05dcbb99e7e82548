#include "shared/model/statusfile.h"

#include "platform/zvpath.h"

#include <QByteArray>
#include <QSaveFile>

#include <cstring>

namespace {

// Records written per transfer by the reset: about half a megabyte of the larger records.
constexpr int64_t resetChunkRecords = 1024;

uint16_t recordId(const void* record) {
    uint16_t id;
    std::memcpy(&id, record, sizeof id);
    return id;
}

ZvResult readRecord(const RecordFile& file, int64_t recordSize, void* record) {
    const uint16_t id = recordId(record);
    QByteArray buffer(recordSize, Qt::Uninitialized);
    if (file.readAt(id * recordSize, buffer.data(), recordSize) != recordSize ||
        recordId(buffer.constData()) != id)
        return ZvResult::Refused;
    std::memcpy(record, buffer.constData(), static_cast<size_t>(recordSize));
    return ZvResult::Done;
}

} // namespace

StatusFile::StatusFile(const QString& path, int64_t recordSize)
    : m_path(path), m_recordSize(recordSize) {}

ZvResult StatusFile::read(void* record) {
    if (m_reader.isOpen())
        m_reader.reopenIfReplaced();
    else if (!m_reader.open(m_path, RecordFile::Access::ReadOnly))
        return ZvResult::NotOpen;
    return readRecord(m_reader, m_recordSize, record);
}

ZvResult StatusFile::write(const void* record) {
    const bool current =
        m_writer.isOpen() && m_writer.reopenIfReplaced() != RecordFile::Follow::Lost;
    if (!current && !m_writer.open(m_path, RecordFile::Access::ReadWrite))
        return ZvResult::NotOpen;
    const int64_t pos = recordId(record) * m_recordSize;
    if (pos + m_recordSize > m_writer.size() || !m_writer.writeAt(pos, record, m_recordSize))
        return ZvResult::Refused;
    return ZvResult::Done;
}

void StatusFile::close() {
    m_reader.close();
    m_writer.close();
}

ZvResult StatusFile::readOnce(const QString& path, int64_t recordSize, void* record) {
    RecordFile file;
    if (!file.open(path, RecordFile::Access::ReadOnly))
        return ZvResult::NotOpen;
    return readRecord(file, recordSize, record);
}

ZvResult StatusFile::reset(const QString& path, int64_t recordSize) {
    // Built beside the old file and renamed over it, so a reader meets either the old file or
    // the complete new one, never a half-written one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return ZvResult::NotOpen;
    QByteArray chunk(resetChunkRecords * recordSize, '\0');
    for (int64_t first = 0; first < statusRecordCount; first += resetChunkRecords) {
        for (int64_t i = 0; i < resetChunkRecords; ++i) {
            const auto id = static_cast<uint16_t>(first + i);
            std::memcpy(chunk.data() + i * recordSize, &id, sizeof id);
        }
        if (file.write(chunk) != chunk.size()) {
            file.cancelWriting();
            return ZvResult::Refused;
        }
    }
    return file.commit() ? ZvResult::Done : ZvResult::Refused;
}

StatusFiles::StatusFiles(const QString& dbdir)
    : m_dbdir(dbdir), m_status(statusFilePath(dbdir), sizeof(zvstatus)),
      m_status2(status2FilePath(dbdir), sizeof(zvstatus2)) {}

ZvResult StatusFiles::resetstatusfiles() {
    const ZvResult first = StatusFile::reset(statusFilePath(m_dbdir), sizeof(zvstatus));
    if (first != ZvResult::Done)
        return first;
    return StatusFile::reset(status2FilePath(m_dbdir), sizeof(zvstatus2));
}

void StatusFiles::close() {
    m_status.close();
    m_status2.close();
}

QString statusFilePath(const QString& dbdir) { return zvpath::join(dbdir, statusFileName()); }

QString status2FilePath(const QString& dbdir) { return zvpath::join(dbdir, status2FileName()); }
