#include "shared/model/historyblockreader.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int64_t recordSize = sizeof(transport);

} // namespace

HistoryBlockReader::HistoryBlockReader(int64_t blockRecords)
    : m_blockRecords(std::max<int64_t>(blockRecords, 1)) {}

void HistoryBlockReader::open(const QString& path) {
    if (path == m_path)
        return;
    // A handle of the previous file must not serve the new one.
    close();
    m_path = path;
}

void HistoryBlockReader::close() {
    m_file.close();
    m_running = false;
    m_ended = ZvResult::NoMore;
}

int64_t HistoryBlockReader::filesize() { return openFile() ? m_file.size() : -1; }

bool HistoryBlockReader::openFile() {
    if (!m_file.isOpen())
        return m_file.open(m_path, RecordFile::Access::ReadOnly);
    m_file.reopenIfReplaced();
    return true;
}

ZvResult HistoryBlockReader::start(HistoryOffset from, std::optional<HistoryOffset> last) {
    m_running = false;
    m_count = 0;
    m_index = 0;
    m_short = false;
    m_torn = false;
    m_pos = static_cast<uint32_t>(from);
    m_end = last ? int64_t{static_cast<uint32_t>(*last)} + recordSize
                 : std::numeric_limits<int64_t>::max();
    // No record starts off the grid.
    if (m_pos % recordSize != 0)
        return m_ended = ZvResult::Refused;
    if (!openFile())
        return m_ended = ZvResult::NotOpen;
    m_running = true;
    m_ended = ZvResult::NoMore;
    return ZvResult::Done;
}

ZvResult HistoryBlockReader::next(transport& t) {
    while (m_running) {
        if (m_pos >= m_end)
            return end(ZvResult::NoMore);
        if (m_index == m_count) {
            // A block that came back short was read up to the end of the file: what has been
            // appended since is the next pass's.
            if (m_short)
                return end(m_torn ? ZvResult::Refused : ZvResult::NoMore);
            if (!fill())
                return end(ZvResult::Refused);
            continue;
        }
        const transport& record = m_block[static_cast<size_t>(m_index)];
        if (record.ownoffset == m_pos) {
            t = record;
            ++m_index;
            m_pos += recordSize;
            return ZvResult::Done;
        }
        // The last record may still be in writing; a later pass looks at it again.
        if (lastOfFile())
            return end(ZvResult::NoMore);
        ++m_skipped;
        ++m_index;
        m_pos += recordSize;
    }
    return m_ended;
}

bool HistoryBlockReader::fill() {
    if (m_block.empty())
        m_block.resize(static_cast<size_t>(m_blockRecords));
    // One record past the end of the pass is read along, so that whether the pass's last record
    // is the file's last as well is known without asking the file system.
    const int64_t want = std::min(m_blockRecords, (m_end - m_pos) / recordSize + 1);
    const int64_t got = m_file.readAt(m_pos, m_block.data(), want * recordSize);
    if (got < 0)
        return false;
    m_count = got / recordSize;
    m_index = 0;
    m_short = got < want * recordSize;
    m_torn = got % recordSize != 0;
    return true;
}

bool HistoryBlockReader::lastOfFile() const {
    if (m_index + 1 < m_count)
        return false;
    // Part of a record after it means the file goes on.
    if (m_short)
        return !m_torn;
    return m_pos + recordSize >= m_file.size();
}

ZvResult HistoryBlockReader::end(ZvResult result) {
    m_running = false;
    m_ended = result;
    return result;
}
