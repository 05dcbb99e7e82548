/*
 * Serves events from a block in memory and falls back to the reader when the block is used up. An
 * event the reader delivers triggers readAhead, which fills the block from the same file and moves
 * the reader to the block's last event, so the two stay in step.
 */
#include "apps/main/eventfollower.h"

#include "shared/link/eventfilename.h"
#include "shared/link/eventrecord.h"

#include <QFileInfo>

#include <cstring>

void EventFollower::forget() {
    m_count = 0;
    m_taken = 0;
}

ZvResult EventFollower::next(event20& record, EventRecordNo& recno) {
    if (m_taken < m_count) {
        record = m_block[m_taken];
        recno = EventRecordNo{m_firstNo + static_cast<uint32_t>(m_taken)};
        ++m_taken;
        return ZvResult::Done;
    }
    const ZvResult result = m_reader.readevent(record, EventReadMode::Next, QString(), 0, recno);
    if (result == ZvResult::Done)
        readAhead(recno);
    return result;
}

void EventFollower::readAhead(EventRecordNo after) {
    // Every early return below leaves the block empty, so next() simply asks the reader again.
    m_count = 0;
    m_taken = 0;
    const QString& path = m_reader.readpath();
    if (path.isEmpty())
        return;
    if (m_file.path() != path || !m_file.isOpen()) {
        if (!m_file.open(path, RecordFile::Access::ReadOnly))
            return;
        m_fileMonth = eventFileMonth(QFileInfo(path).fileName());
    } else if (m_file.reopenIfReplaced() == RecordFile::Follow::Lost) {
        return;
    }
    const uint32_t first = static_cast<uint32_t>(after) + 1;
    const int64_t got = m_file.readAt(eventRecordPos(EventRecordNo{first}), m_block.data(),
                                      blockRecords * eventRecordSize);
    std::size_t good = 0;
    // A partly read record is not counted: bytes for two and a half records give at most 2.
    while (static_cast<int64_t>(good + 1) * eventRecordSize <= got &&
           eventRecordGood(m_block[good], m_fileMonth))
        ++good;
    if (good == 0)
        return;
    // The reader moves to the last event taken, so that its Next goes on after the block.
    event20 check;
    // With first 41 and 3 good records the reader must land on 43 and find the same bytes there;
    // otherwise the block is not used.
    EventRecordNo last{first + static_cast<uint32_t>(good) - 1};
    if (m_reader.readevent(check, EventReadMode::AtRecord, path, 0, last) != ZvResult::Done ||
        std::memcmp(&check, &m_block[good - 1], sizeof check) != 0)
        return;
    m_count = good;
    m_firstNo = first;
}
