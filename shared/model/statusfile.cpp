#include "shared/model/statusfile.h"

#include "platform/zvpath.h"

#include <QByteArray>

#include <cstring>

namespace {

// Records written per transfer by the reset: about half a megabyte of the larger records.
constexpr int64_t resetChunkRecords = 1024;
static_assert(statusRecordCount % resetChunkRecords == 0, "the reset writes whole chunks");

template <typename Record> int64_t positionOf(uint16_t id) {
    return int64_t{id} * int64_t{sizeof(Record)};
}

template <typename Record> ZvResult readRecord(const RecordFile& file, Record& record) {
    Record onFile;
    if (file.readAt(positionOf<Record>(record.id), &onFile, sizeof onFile) != sizeof onFile ||
        onFile.id != record.id)
        return ZvResult::Refused;
    record = onFile;
    return ZvResult::Done;
}

} // namespace

template <typename Record> ZvResult StatusFile<Record>::read(Record& record) {
    if (m_reader.isOpen())
        m_reader.reopenIfReplaced();
    else if (!m_reader.open(m_path, RecordFile::Access::ReadOnly))
        return ZvResult::NotOpen;
    return readRecord(m_reader, record);
}

template <typename Record> ZvResult StatusFile<Record>::write(const Record& record) {
    const bool current =
        m_writer.isOpen() && m_writer.reopenIfReplaced() != RecordFile::Follow::Lost;
    if (!current && !m_writer.open(m_path, RecordFile::Access::ReadWrite))
        return ZvResult::NotOpen;
    const int64_t pos = positionOf<Record>(record.id);
    if (pos + int64_t{sizeof record} > m_writer.size() ||
        !m_writer.writeAt(pos, &record, sizeof record))
        return ZvResult::Refused;
    return ZvResult::Done;
}

template <typename Record> ZvResult StatusFile<Record>::reset() const {
    // Rewritten in place rather than replaced: every program that keeps the file open, on this
    // PC or another, then reads the new records through the handle it has.
    RecordFile file;
    if (!file.open(m_path, RecordFile::Access::Create))
        return ZvResult::NotOpen;
    QByteArray chunk(resetChunkRecords * qsizetype{sizeof(Record)}, '\0');
    for (int64_t first = 0; first < statusRecordCount; first += resetChunkRecords) {
        for (int64_t i = 0; i < resetChunkRecords; ++i) {
            const auto id = static_cast<uint16_t>(first + i);
            std::memcpy(chunk.data() + positionOf<Record>(static_cast<uint16_t>(i)), &id,
                        sizeof id);
        }
        if (!file.writeAt(positionOf<Record>(static_cast<uint16_t>(first)), chunk.constData(),
                          chunk.size()))
            return ZvResult::Refused;
    }
    return file.truncate(statusRecordCount * int64_t{sizeof(Record)}) ? ZvResult::Done
                                                                      : ZvResult::Refused;
}

template <typename Record> void StatusFile<Record>::close() {
    m_reader.close();
    m_writer.close();
}

template <typename Record>
ZvResult StatusFile<Record>::readOnce(const QString& path, Record& record) {
    RecordFile file;
    if (!file.open(path, RecordFile::Access::ReadOnly))
        return ZvResult::NotOpen;
    return readRecord(file, record);
}

template class StatusFile<zvstatus>;
template class StatusFile<zvstatus2>;

ZvResult StatusFiles::resetstatusfiles() {
    const ZvResult first = m_status.reset();
    if (first != ZvResult::Done)
        return first;
    return m_status2.reset();
}

void StatusFiles::close() {
    m_status.close();
    m_status2.close();
}

QString statusFilePath(const QString& dbdir) { return zvpath::join(dbdir, statusFileName()); }

QString status2FilePath(const QString& dbdir) { return zvpath::join(dbdir, status2FileName()); }
