#include "shared/model/zvcan.h"

#include "platform/zvpath.h"
#include "shared/model/logfilename.h"
#include "shared/model/zvclock.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int64_t recordSize = sizeof(canmsg20);
// A reader polls about ten times a second; after this many invalid reads of the same record
// while a newer file exists, the gateway has surely moved on and the record will not heal.
constexpr uint32_t stuckReads = 15;
// More invalid reads in a row than this are reported as "nothing more" to polling callers.
constexpr uint32_t invalidReadsReported = 20;
constexpr ZvDateTime futureTolerance = 2.0; // days

bool sameHour(ZvDateTime a, ZvDateTime b) {
    const DateTimeFields fa = decodeDateTime(a);
    const DateTimeFields fb = decodeDateTime(b);
    return fa.year == fb.year && fa.month == fb.month && fa.day == fb.day && fa.hour == fb.hour;
}

} // namespace

void TZVCAN::init(const QString& folder, ZvDateTime starttime) {
    m_base = folder;
    m_starttime = starttime;
}

void TZVCAN::shutdown() { m_file.close(); }

int64_t TZVCAN::filesize() const {
    return m_file.isOpen() ? std::max<int64_t>(m_file.size(), 0) : 0;
}

QString TZVCAN::candbname(ZvDateTime time) { return canLogFileName(time); }

QString TZVCAN::logFolder() const { return zvpath::join(m_base, canDataFolderName); }

ZvResult TZVCAN::opencanfilebytime(ZvDateTime time) {
    return opencanfilebyname(zvpath::join(logFolder(), candbname(time)));
}

ZvResult TZVCAN::opencanfilebyname(const QString& path) {
    if (m_file.isOpen() && m_file.path() == path)
        return ZvResult::Done;
    if (!m_file.open(path, RecordFile::Access::ReadOnly))
        return ZvResult::NotFound;
    setcanfiletime(path, 0);
    return ZvResult::Done;
}

void TZVCAN::setcanfiletime(const QString& path, ZvDateTime time) {
    m_filetime = path.isEmpty() ? time : canLogFileHour(path).value_or(time);
}

ZvResult TZVCAN::findcan(ZvDateTime time, CanFindMode mode) {
    const QString folder = logFolder();
    if (!QFileInfo(folder).isDir())
        return ZvResult::FolderMissing;
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (isCanLogFileName(name))
            names.append(name);
    std::sort(names.begin(), names.end());

    qsizetype found = -1;
    const qsizetype current = names.indexOf(m_curname);
    switch (mode) {
    case CanFindMode::First:
        found = names.isEmpty() ? -1 : 0;
        break;
    case CanFindMode::Previous:
        found = current > 0 ? current - 1 : -1;
        break;
    case CanFindMode::OfTime:
        found = names.indexOf(candbname(time));
        break;
    case CanFindMode::Next:
        found = current >= 0 && current + 1 < names.size() ? current + 1 : -1;
        break;
    case CanFindMode::Last:
        found = names.size() - 1;
        break;
    }
    // A failed search leaves the name where the walk through the sorted listing stopped: the
    // first entry when stepping back from it, otherwise the last one.
    if (found >= 0)
        m_curname = names[found];
    else if (names.isEmpty())
        m_curname.clear();
    else if (!(mode == CanFindMode::Previous && current == 0))
        m_curname = names.last();
    m_canpath = zvpath::join(folder, m_curname);
    return found >= 0 ? ZvResult::Done : ZvResult::NotFound;
}

bool TZVCAN::timecheck(ZvDateTime time) const {
    return m_starttime <= time && time <= zvclock::now() + futureTolerance;
}

bool TZVCAN::checkcanmsgtime(ZvDateTime time) const {
    return timecheck(time) && sameHour(time, m_filetime);
}

bool TZVCAN::valid(const canmsg20& record, int64_t pos) const {
    return canOffset(record) == pos && record.time != 0 && checkcanmsgtime(record.time);
}

ZvResult TZVCAN::openFileOf(ZvDateTime time) { return opencanfilebytime(time); }

ZvResult TZVCAN::readAt(canmsg20& msg, int64_t pos) {
    canmsg20 record;
    const int64_t got = m_file.readAt(pos, &record, recordSize);
    if (got == 0)
        return ZvResult::NoMore;
    if (got < recordSize)
        return ZvResult::NotFound;
    if (valid(record, pos)) {
        msg = record;
        m_lastgood = record;
        m_invalid = 0;
        return ZvResult::Done;
    }
    msg = m_lastgood;
    if (m_invalid <= invalidReadsReported)
        ++m_invalid;
    return m_invalid > invalidReadsReported ? ZvResult::NoMore : ZvResult::InvalidRecord;
}

ZvResult TZVCAN::readLast(canmsg20& msg, ZvResult tooShort) {
    const int64_t size = m_file.size();
    if (size < recordSize)
        return tooShort;
    // The last whole record: a torn tail must not shift every read off the record grid.
    return readAt(msg, (size / recordSize - 1) * recordSize);
}

ZvResult TZVCAN::resync(canmsg20& msg, int64_t from, int64_t size) {
    for (int64_t pos = from; pos + recordSize <= size; pos += recordSize) {
        canmsg20 record;
        if (m_file.readAt(pos, &record, recordSize) == recordSize && valid(record, pos)) {
            m_skipped += static_cast<uint64_t>((pos - from) / recordSize);
            msg = record;
            m_lastgood = record;
            m_invalid = 0;
            return ZvResult::Done;
        }
    }
    m_skipped += static_cast<uint64_t>((size - from + recordSize - 1) / recordSize);
    return ZvResult::NotFound;
}

ZvResult TZVCAN::readNext(canmsg20& msg) {
    if (openFileOf(m_lastgood.time) != ZvResult::Done)
        return ZvResult::NotFound;
    const int64_t next = canOffset(m_lastgood) + recordSize;
    int64_t size = m_file.size();
    if (next < size && m_invalid < stuckReads)
        return readAt(msg, next);

    // At the end of the file or stuck on a record that stays invalid. A repair may have put a
    // new file in place under the same name.
    if (m_file.reopenIfReplaced() == RecordFile::Follow::Reopened) {
        size = m_file.size();
        if (next < size && m_invalid < stuckReads)
            return readAt(msg, next);
    }
    if (findcan(m_lastgood.time, CanFindMode::OfTime) != ZvResult::Done)
        return ZvResult::NotFound;
    if (findcan(0, CanFindMode::Next) != ZvResult::Done) {
        // Nothing newer: the gateway is still writing this hour, so wait here for the record.
        return next < size ? readAt(msg, next) : ZvResult::NoMore;
    }
    // The gateway has moved on. What still fails here is damaged; take the first good record
    // after it before leaving the file.
    if (next < size && resync(msg, next, size) == ZvResult::Done)
        return ZvResult::Done;
    if (opencanfilebyname(m_canpath) != ZvResult::Done)
        return ZvResult::NotFound;
    return readAt(msg, 0);
}

ZvResult TZVCAN::readcan(canmsg20& msg, CanReadMode mode, uint32_t offset, ZvDateTime time) {
    offset &= canPositionOffsetMask;
    switch (mode) {
    case CanReadMode::First:
        if (findcan(0, CanFindMode::First) != ZvResult::Done ||
            opencanfilebyname(m_canpath) != ZvResult::Done)
            return ZvResult::NotFound;
        m_file.reopenIfReplaced();
        return readAt(msg, 0);
    case CanReadMode::Previous: {
        if (openFileOf(m_lastgood.time) != ZvResult::Done)
            return ZvResult::NotFound;
        const int64_t current = canOffset(m_lastgood);
        if (current > 0)
            return readAt(msg, current - recordSize);
        if (findcan(m_lastgood.time, CanFindMode::OfTime) != ZvResult::Done)
            return ZvResult::NotFound;
        if (findcan(0, CanFindMode::Previous) != ZvResult::Done)
            return ZvResult::NoMore;
        if (opencanfilebyname(m_canpath) != ZvResult::Done)
            return ZvResult::NotFound;
        return readLast(msg, ZvResult::NoMore);
    }
    case CanReadMode::AtOffset:
        if (opencanfilebytime(time) != ZvResult::Done)
            return ZvResult::NotFound;
        m_file.reopenIfReplaced();
        if (m_file.size() < offset)
            return ZvResult::NotFound;
        return readAt(msg, offset);
    case CanReadMode::Next:
        return readNext(msg);
    case CanReadMode::Last:
        if (findcan(0, CanFindMode::Last) != ZvResult::Done ||
            opencanfilebyname(m_canpath) != ZvResult::Done)
            return ZvResult::NotFound;
        m_file.reopenIfReplaced();
        return readLast(msg, ZvResult::NotFound);
    case CanReadMode::LastOfHour:
        if (time == 0 || opencanfilebytime(time) != ZvResult::Done)
            return ZvResult::NotFound;
        m_file.reopenIfReplaced();
        return readLast(msg, ZvResult::NotFound);
    }
    return ZvResult::NotFound;
}
