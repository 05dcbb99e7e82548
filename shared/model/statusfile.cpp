#include "shared/model/statusfile.h"

#include "platform/zvpath.h"
#include "shared/model/wholefilewrite.h"

#include <QByteArray>

#include <cstring>

namespace {

// Records written per transfer by the reset: about half a megabyte of the larger records.
constexpr int64_t resetChunkRecords = 1024;
static_assert(statusRecordCount % resetChunkRecords == 0, "the reset writes whole chunks");

template <typename Record> int64_t positionOf(uint16_t id) {
    return int64_t{id} * int64_t{sizeof(Record)};
}

// A file off its record grid was cut or grown by a write that failed part way; none of its
// records is taken, however whole it looks.
template <typename Record> bool onRecordGrid(const RecordFile& file) {
    const int64_t size = file.size();
    return size >= 0 && size % int64_t{sizeof(Record)} == 0;
}

template <typename Record> ZvResult readRecord(const RecordFile& file, Record& record) {
    if (!onRecordGrid<Record>(file))
        return ZvResult::Refused;
    Record onFile;
    if (file.readAt(positionOf<Record>(record.id), &onFile, sizeof onFile) != sizeof onFile ||
        onFile.id != record.id)
        return ZvResult::Refused;
    record = onFile;
    return ZvResult::Done;
}

template <typename Record>
ZvResult readRecords(const RecordFile& file, uint16_t firstId, std::span<Record> records) {
    if (!onRecordGrid<Record>(file))
        return ZvResult::Refused;
    const auto length = static_cast<int64_t>(records.size_bytes());
    return file.readAt(positionOf<Record>(firstId), records.data(), length) == length
               ? ZvResult::Done
               : ZvResult::Refused;
}

} // namespace

template <typename Record> bool StatusFile<Record>::readerReady() {
    if (m_reader.isOpen()) {
        m_reader.reopenIfReplaced();
        return true;
    }
    return m_reader.open(m_path, RecordFile::Access::ReadOnly);
}

template <typename Record> ZvResult StatusFile<Record>::read(Record& record) {
    return readerReady() ? readRecord(m_reader, record) : ZvResult::NotOpen;
}

template <typename Record>
ZvResult StatusFile<Record>::readRun(uint16_t firstId, std::span<Record> records) {
    return readerReady() ? readRecords(m_reader, firstId, records) : ZvResult::NotOpen;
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

template <typename Record> ZvResult StatusFile<Record>::reset(QString* reason) const {
    // Built aside and renamed over the name: a program reading the file, on this PC or another,
    // sees the old records or the new ones, and a full disk leaves the old file whole. The
    // readers and writers of the suite follow the name to the new file.
    constexpr int64_t fileSize = statusRecordCount * int64_t{sizeof(Record)};
    return writewholefile(
        m_path, fileSize,
        [](WholeFile& file) {
            QByteArray chunk(resetChunkRecords * qsizetype{sizeof(Record)}, '\0');
            for (int64_t first = 0; first < statusRecordCount; first += resetChunkRecords) {
                for (int64_t i = 0; i < resetChunkRecords; ++i) {
                    const auto id = static_cast<uint16_t>(first + i);
                    std::memcpy(chunk.data() + positionOf<Record>(static_cast<uint16_t>(i)), &id,
                                sizeof id);
                }
                if (!file.write(chunk.constData(), chunk.size()))
                    return false;
            }
            return true;
        },
        reason);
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
