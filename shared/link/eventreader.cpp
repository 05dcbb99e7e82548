#include "shared/link/eventreader.h"

#include "platform/zvpath.h"
#include "shared/link/eventfiles.h"
#include "shared/link/eventlog.h"
#include "shared/link/filesize.h"

#include <QFileInfo>

#include <algorithm>

// Before its first good read the reader stands in December 1899, whose file never exists.
EventReader::EventReader(const EventFiles& files)
    : m_folder(files.folder()), m_goodPath(zvpath::join(m_folder, eventFileName(eventMonthOf(0)))) {
}

const QString& EventReader::readpath() const { return m_readpath; }

uint32_t EventReader::filesize() const { return ::filesize(m_file); }

void EventReader::close() {
    m_file.close();
    m_readpath.clear();
    m_fileMonth.reset();
    m_knownSize = 0;
}

EventReader::Opened EventReader::open(const QString& path) {
    if (m_file.isOpen() && m_readpath == path)
        return Opened::Already;
    m_knownSize = 0;
    if (!m_file.open(path, RecordFile::Access::ReadOnly)) {
        m_readpath.clear();
        m_fileMonth.reset();
        return Opened::Failed;
    }
    m_readpath = path;
    m_fileMonth = eventFileMonth(QFileInfo(path).fileName());
    return Opened::Now;
}

bool EventReader::usable(Opened opened) {
    if (opened == Opened::Failed)
        return false;
    // A file opened just now is the one its name leads to; only one kept open may be stale.
    if (opened == Opened::Already)
        followReplacement();
    return true;
}

bool EventReader::followReplacement() {
    if (m_file.reopenIfReplaced() != RecordFile::Follow::Reopened)
        return false;
    m_knownSize = 0;
    return true;
}

ZvResult EventReader::openeventfile(const QString& path, ZvDateTime t) {
    const QString wanted = path.isEmpty() ? zvpath::join(m_folder, eventdbname(t)) : path;
    return usable(open(wanted)) ? ZvResult::Done : ZvResult::NotFound;
}

ZvResult EventReader::settle(EventFindMode mode, const QString& from, ZvDateTime t, QString& path) {
    const std::optional<QStringList> names = eventFileNames(m_folder);
    if (!names)
        return ZvResult::FolderMissing;
    const EventFileFound found = findEventFile(*names, mode, from, t);
    m_cursor = found.cursor;
    path = zvpath::join(m_folder, m_cursor);
    return found.found ? ZvResult::Done : ZvResult::NotFound;
}

ZvResult EventReader::findevents(EventFindMode mode, QString& path, ZvDateTime t) {
    return settle(mode, m_cursor, t, path);
}

ZvResult EventReader::step(EventFindMode mode, QString& path) {
    // From the file being read, which need not be the one the last search settled on.
    return settle(mode, QFileInfo(m_readpath).fileName(), 0, path);
}

int64_t EventReader::sizeFor(int64_t pos) {
    if (pos + eventRecordSize > m_knownSize)
        m_knownSize = std::max<int64_t>(m_file.size(), 0);
    return m_knownSize;
}

EventReader::Outcome EventReader::readAt(int64_t pos, event20& record) const {
    if (m_file.readAt(pos, &record, eventRecordSize) != eventRecordSize)
        return Outcome::Short;
    return eventRecordGood(record, m_fileMonth) ? Outcome::Good : Outcome::Damaged;
}

void EventReader::takeGood(const event20& record, int64_t pos) {
    m_goodNo = EventRecordNo{static_cast<uint32_t>(pos / eventRecordSize)};
    // In a file of another name the event's time tells which month file it belongs to.
    m_goodPath = m_fileMonth ? m_readpath : zvpath::join(m_folder, eventdbname(record.time));
}

void EventReader::skip(Skips& skips, int64_t pos, int64_t records) {
    if (skips.from < 0)
        skips.from = pos;
    skips.count += records;
}

void EventReader::countSkipped(Skips& skips) {
    if (skips.count > 0) {
        m_skipped += static_cast<uint64_t>(skips.count);
        qCWarning(eventCategory).noquote()
            << QStringLiteral("%1: %2 damaged event record(s) from record %3 skipped, %4 in all")
                   .arg(m_readpath)
                   .arg(skips.count)
                   .arg(skips.from / eventRecordSize)
                   .arg(m_skipped);
    }
    skips = Skips{};
}

ZvResult EventReader::readOne(event20& record, int64_t pos) {
    event20 read;
    const Outcome outcome = readAt(pos, read);
    if (outcome == Outcome::Short)
        return ZvResult::NotFound;
    record = read;
    if (outcome == Outcome::Damaged)
        return ZvResult::NotFound;
    takeGood(read, pos);
    return ZvResult::Done;
}

ZvResult EventReader::readForward(event20& record, int64_t pos) {
    // Damaged records are counted only once the reader is past them; a call that stops before
    // them meets them again next time.
    Skips skips;
    for (;;) {
        const int64_t size = sizeFor(pos);
        QString next;
        if (pos < size) {
            event20 read;
            const Outcome outcome = readAt(pos, read);
            if (outcome == Outcome::Good) {
                countSkipped(skips);
                takeGood(read, pos);
                record = read;
                return ZvResult::Done;
            }
            if (outcome == Outcome::Damaged && pos + 2 * eventRecordSize <= size) {
                skip(skips, pos, 1);
                pos += eventRecordSize;
                continue;
            }
            // The last record of the file may still be in writing, until a newer file shows
            // that the writer has moved on. A repair may have cut it from the file under this
            // name.
            if (outcome == Outcome::Damaged)
                record = read;
            if (followReplacement())
                continue;
            if (step(EventFindMode::Next, next) != ZvResult::Done)
                return ZvResult::NotFound;
            skip(skips, pos, (size - pos + eventRecordSize - 1) / eventRecordSize);
        } else {
            // At the end: the repair may have put a new file in place under the same name.
            if (followReplacement())
                continue;
            const ZvResult stepped = step(EventFindMode::Next, next);
            if (stepped != ZvResult::Done)
                return stepped == ZvResult::NotFound ? ZvResult::NoMore : ZvResult::NotFound;
        }
        countSkipped(skips);
        if (open(next) == Opened::Failed)
            return ZvResult::NotFound;
        pos = 0;
    }
}

ZvResult EventReader::readBackward(event20& record, int64_t pos) {
    Skips skips;
    for (;;) {
        if (pos >= 0) {
            event20 read;
            if (readAt(pos, read) == Outcome::Good) {
                countSkipped(skips);
                takeGood(read, pos);
                record = read;
                return ZvResult::Done;
            }
            // Everything before the last good event is finished: a record that fails now stays
            // damaged.
            skip(skips, pos, 1);
            pos -= eventRecordSize;
            continue;
        }
        QString previous;
        const ZvResult stepped = step(EventFindMode::Previous, previous);
        if (stepped != ZvResult::Done)
            return stepped == ZvResult::NotFound ? ZvResult::NoMore : ZvResult::NotFound;
        countSkipped(skips);
        if (open(previous) == Opened::Failed)
            return ZvResult::NotFound;
        // The last whole record: a torn end must not put the reads off the record grid.
        pos = std::max<int64_t>(m_file.size(), 0) / eventRecordSize * eventRecordSize -
              eventRecordSize;
    }
}

ZvResult EventReader::readevent(event20& record, EventReadMode mode, const QString& path,
                                ZvDateTime t, EventRecordNo& recno) {
    ZvResult result = ZvResult::NotFound;
    switch (mode) {
    case EventReadMode::First: {
        QString first;
        if (findevents(EventFindMode::First, first, 0) != ZvResult::Done || !usable(open(first)))
            return ZvResult::NotFound;
        result = readForward(record, 0);
        break;
    }
    case EventReadMode::Previous:
        recno = m_goodNo;
        if (!usable(open(m_goodPath)))
            return ZvResult::NotFound;
        result = readBackward(record, eventRecordPos(m_goodNo) - eventRecordSize);
        break;
    case EventReadMode::AtRecord: {
        if (!usable(open(path.isEmpty() ? zvpath::join(m_folder, eventdbname(t)) : path)))
            return ZvResult::NotFound;
        const int64_t pos = eventRecordPos(recno);
        if (pos + eventRecordSize > m_file.size())
            return ZvResult::NotFound;
        result = readOne(record, pos);
        break;
    }
    case EventReadMode::Next:
        recno = m_goodNo;
        // Followed here only at the end of the file: this is the call that polls.
        if (open(m_goodPath) == Opened::Failed)
            return ZvResult::NotFound;
        result = readForward(record, eventRecordPos(m_goodNo) + eventRecordSize);
        break;
    case EventReadMode::Last: {
        QString last;
        if (findevents(EventFindMode::Last, last, 0) != ZvResult::Done || !usable(open(last)))
            return ZvResult::NotFound;
        const int64_t size = m_file.size();
        if (size < eventRecordSize)
            return ZvResult::NotFound;
        // The last whole record: a torn end must not put the reads off the record grid.
        result = readOne(record, size / eventRecordSize * eventRecordSize - eventRecordSize);
        break;
    }
    default:
        return ZvResult::NotFound;
    }
    recno = m_goodNo;
    return result;
}
