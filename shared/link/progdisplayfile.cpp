#include "shared/link/progdisplayfile.h"

#include "platform/zvpath.h"
#include "shared/model/wholefilewrite.h"

#include <vector>

namespace {

constexpr int64_t imageSize = sizeof(progdisplay);
constexpr int64_t fileSize = progdisplayRecordCount * imageSize;

int64_t positionOf(uint8_t zone) { return int64_t{zone} * imageSize; }

} // namespace

ProgDisplayFile::ProgDisplayFile(const QString& dbdir)
    : m_path(zvpath::join(dbdir, progDisplayFileName())) {}

ZvResult ProgDisplayFile::resetprogfile(QString* reason) {
    // Built aside and renamed over the name, so that the handset never reads a file cut short by
    // a full disk; its reader follows the name to the new images.
    const std::lock_guard lock(m_mutex);
    std::vector<progdisplay> images(progdisplayRecordCount, progdisplay{});
    for (int zone = 0; zone < progdisplayRecordCount; ++zone)
        images[static_cast<size_t>(zone)].zone = static_cast<uint8_t>(zone);
    return writewholefile(
        m_path, fileSize, [&](WholeFile& file) { return file.write(images.data(), fileSize); },
        reason);
}

ZvResult ProgDisplayFile::writeprog(const progdisplay& record) {
    const std::lock_guard lock(m_mutex);
    const bool current =
        m_writer.isOpen() && m_writer.reopenIfReplaced() != RecordFile::Follow::Lost;
    if (!current && !m_writer.open(m_path, RecordFile::Access::ReadWrite))
        return ZvResult::NotOpen;
    const int64_t pos = positionOf(record.zone);
    if (pos + imageSize > m_writer.size() || !m_writer.writeAt(pos, &record, imageSize))
        return ZvResult::Refused;
    return ZvResult::Done;
}

ZvResult ProgDisplayFile::readprog(progdisplay& record) {
    const std::lock_guard lock(m_mutex);
    if (m_reader.isOpen())
        m_reader.reopenIfReplaced();
    else if (!m_reader.open(m_path, RecordFile::Access::ReadOnly))
        return ZvResult::NotOpen;
    // A file off its grid was cut or grown by a write that failed part way: no image of it is
    // taken.
    const int64_t size = m_reader.size();
    progdisplay onFile;
    if (size < 0 || size % imageSize != 0 ||
        m_reader.readAt(positionOf(record.zone), &onFile, imageSize) != imageSize ||
        onFile.zone != record.zone)
        return ZvResult::Refused;
    record = onFile;
    return ZvResult::Done;
}

void ProgDisplayFile::close() {
    const std::lock_guard lock(m_mutex);
    m_reader.close();
    m_writer.close();
}
