#include "shared/model/zvcan.h"

#include "platform/zvpath.h"
#include "shared/model/logfilename.h"
#include "shared/model/zvclock.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

#include <algorithm>
#include <system_error>

namespace {

constexpr int64_t recordSize = sizeof(canmsg20);
// A reader polls about ten times a second; after this many invalid reads of the same record
// while a newer file exists, the gateway has surely moved on and the record will not heal.
constexpr uint32_t stuckReads = 15;
// More invalid reads in a row than this are reported as "nothing more" to polling callers.
constexpr uint32_t invalidReadsReported = 20;
constexpr ZvDateTime futureTolerance = 2.0; // days

using namespace std::chrono_literals;
// While telegrams keep coming, the gateway begins the next hour's file right after the last
// record of the old one. For this long after a record every poll at the end looks for that file
// by its name, one system call more; a reader idle for longer leaves it to NewerLogFileWatch.
constexpr auto eagerWindow = 1s;
// How often a waiting reader asks for the modification time of the log folder.
constexpr auto stampCheckInterval = 100ms;
// The coarsest modification time that file systems of plant PCs keep (FAT: two seconds). A file
// begun within one such tick of the change a listing saw leaves the time as it was.
constexpr auto coarsestTick = 2s;
// While a seen change is younger than that, the folder is listed again this often.
constexpr auto relookInterval = 500ms;

Q_LOGGING_CATEGORY(messageLogCategory, "zelva.messagelog")

std::optional<std::filesystem::file_time_type> folderStamp(const QString& folder) {
    std::error_code error;
    const auto time =
        std::filesystem::last_write_time(QFileInfo(folder).filesystemFilePath(), error);
    if (error)
        return std::nullopt;
    return time;
}

} // namespace

bool NewerLogFileWatch::mustLook(const QString& folder, const QString& file,
                                 Clock::time_point now) {
    const bool looked = file == m_file;
    if (looked && now < m_nextCheck)
        return false;
    m_nextCheck = now + stampCheckInterval;
    const Stamp stamp = folderStamp(folder);
    if (stamp != m_stamp) {
        m_stamp = stamp;
        m_stampSeen = now;
    } else if (looked) {
        // Unchanged. A listing made while the change was younger than the coarsest tick may have
        // missed a file begun in that same tick, so look again until one comes after it.
        const bool young = m_lastLook - m_stampSeen < coarsestTick;
        if (!young || now - m_lastLook < relookInterval)
            return false;
    }
    m_lastLook = now;
    return true;
}

void TZVCAN::init(const QString& folder, ZvDateTime starttime, CanInvalidRecords invalid) {
    m_base = folder;
    m_starttime = starttime;
    m_invalidRecords = invalid;
}

void TZVCAN::shutdown() {
    m_file.close();
    fileChanged();
}

int64_t TZVCAN::filesize() const {
    return m_file.isOpen() ? std::max<int64_t>(m_file.size(), 0) : 0;
}

QString TZVCAN::openpath() const { return m_file.isOpen() ? m_file.path() : QString(); }

int64_t TZVCAN::readrecords(int64_t pos, canmsg20* records, int64_t count) const {
    const int64_t got = m_file.readAt(pos, records, count * recordSize);
    return got < 0 ? -1 : got / recordSize;
}

QString TZVCAN::candbname(ZvDateTime time) { return canLogFileName(time); }

QString TZVCAN::logFolder() const { return zvpath::join(m_base, canDataFolderName()); }

ZvResult TZVCAN::opencanfilebytime(ZvDateTime time) {
    return opencanfilebyname(zvpath::join(logFolder(), candbname(time)));
}

ZvResult TZVCAN::opencanfilebyname(const QString& path) {
    return openLog(path) == Opened::Failed ? ZvResult::NotFound : ZvResult::Done;
}

TZVCAN::Opened TZVCAN::openLog(const QString& path) {
    if (m_file.isOpen() && m_file.path() == path)
        return Opened::Already;
    fileChanged();
    if (!m_file.open(path, RecordFile::Access::ReadOnly))
        return Opened::Failed;
    setcanfiletime(path, 0);
    return Opened::Now;
}

bool TZVCAN::usable(Opened opened) {
    if (opened == Opened::Failed)
        return false;
    // A file opened just now is the one its name leads to; only one kept open may be stale.
    if (opened == Opened::Already)
        followReplacement();
    return true;
}

void TZVCAN::fileChanged() { m_openHour.reset(); }

bool TZVCAN::followReplacement() {
    return m_file.reopenIfReplaced() == RecordFile::Follow::Reopened;
}

TZVCAN::Opened TZVCAN::openFileOf(ZvDateTime time) {
    const int64_t hour = hourNumber(time);
    if (m_file.isOpen() && m_openHour == hour)
        return Opened::Already;
    const Opened opened = openLog(zvpath::join(logFolder(), candbname(time)));
    if (opened != Opened::Failed)
        m_openHour = hour;
    return opened;
}

void TZVCAN::setcanfiletime(const QString& path, ZvDateTime time) {
    m_filetime = path.isEmpty() ? time : canLogFileHour(path).value_or(time);
    m_fileHour = hourNumber(m_filetime);
}

ZvResult TZVCAN::findcan(ZvDateTime time, CanFindMode mode) {
    const QString folder = logFolder();
    if (!QFileInfo(folder).isDir())
        return ZvResult::FolderMissing;
    const QStringList names = canLogFileNames(folder);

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

ZvResult TZVCAN::stepLogFile(const QString& name, CanFindMode mode) {
    const QString folder = logFolder();
    if (!QFileInfo(folder).isDir())
        return ZvResult::FolderMissing;
    // Readers poll this at the end of the newest file among thousands of names, so no sorted
    // copy of the listing is built: the nearest name on the wanted side wins.
    const bool forward = mode == CanFindMode::Next;
    QString found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QString candidate = it.fileName();
        if (!isCanLogFileName(candidate))
            continue;
        if (forward ? candidate > name && (found.isEmpty() || candidate < found)
                    : candidate < name && (found.isEmpty() || candidate > found))
            found = candidate;
    }
    // Like the sorted walk, a step that finds nothing stays where it started.
    m_curname = found.isEmpty() ? name : found;
    m_canpath = zvpath::join(folder, m_curname);
    return found.isEmpty() ? ZvResult::NotFound : ZvResult::Done;
}

bool TZVCAN::timecheck(ZvDateTime time) const {
    return time >= m_starttime && time <= zvclock::now() + futureTolerance;
}

bool TZVCAN::checkcanmsgtime(ZvDateTime time) const {
    return timecheck(time) && hourNumber(time) == m_fileHour;
}

bool TZVCAN::fitsfile(const canmsg20& record, int64_t pos) const {
    return canOffset(record) == pos && record.time != 0 && record.time >= m_starttime &&
           hourNumber(record.time) == m_fileHour;
}

bool TZVCAN::valid(const canmsg20& record, int64_t pos) const {
    return fitsfile(record, pos) && record.time <= zvclock::now() + futureTolerance;
}

// Invalid reads are counted only under GiveUpAfterRepeats, so only such a reader gets stuck.
bool TZVCAN::stuck() const { return m_invalid >= stuckReads; }

void TZVCAN::takeGood(canmsg20& msg, const canmsg20& record) {
    msg = record;
    m_lastgood = record;
    m_invalid = 0;
    m_pendingPath.clear();
    m_tookRecord = true;
}

void TZVCAN::countSkipped(const QString& path, int64_t records, int64_t from) {
    if (records <= 0)
        return;
    m_skipped += static_cast<uint64_t>(records);
    qCWarning(messageLogCategory).noquote()
        << QStringLiteral("%1: %2 damaged record(s) from offset %3 skipped, %4 in all")
               .arg(path)
               .arg(records)
               .arg(from)
               .arg(m_skipped);
}

TZVCAN::Fetched TZVCAN::fetch(canmsg20& record, int64_t pos) const {
    const int64_t got = m_file.readAt(pos, &record, recordSize);
    if (got == recordSize)
        return Fetched::Record;
    if (got == 0)
        return Fetched::End;
    return got < 0 ? Fetched::Failed : Fetched::Torn;
}

ZvResult TZVCAN::judge(canmsg20& msg, const canmsg20& record, int64_t pos) {
    if (valid(record, pos)) {
        takeGood(msg, record);
        return ZvResult::Done;
    }
    msg = m_lastgood;
    if (m_invalidRecords == CanInvalidRecords::ReportEachTime)
        return ZvResult::InvalidRecord;
    if (m_invalid <= invalidReadsReported)
        ++m_invalid;
    return m_invalid > invalidReadsReported ? ZvResult::NoMore : ZvResult::InvalidRecord;
}

ZvResult TZVCAN::readAt(canmsg20& msg, int64_t pos) {
    canmsg20 record;
    switch (fetch(record, pos)) {
    case Fetched::Record:
        return judge(msg, record, pos);
    case Fetched::End:
        return ZvResult::NoMore;
    case Fetched::Torn:
    case Fetched::Failed:
        break;
    }
    return ZvResult::NotFound;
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
            countSkipped(m_file.path(), (pos - from) / recordSize, from);
            takeGood(msg, record);
            return ZvResult::Done;
        }
    }
    return ZvResult::NotFound;
}

bool TZVCAN::nextHourExists(const QString& path) {
    if (m_nextHourOf != path) {
        m_nextHourOf = path;
        const std::optional<QString> following = nextCanLogFileName(path);
        m_nextHourName = following.value_or(QString());
        m_nextHourFile = following
                             ? QFileInfo(zvpath::join(logFolder(), *following)).filesystemFilePath()
                             : std::filesystem::path();
    }
    std::error_code error;
    if (m_nextHourName.isEmpty() || !std::filesystem::is_regular_file(m_nextHourFile, error))
        return false;
    m_curname = m_nextHourName;
    m_canpath = zvpath::join(logFolder(), m_curname);
    return true;
}

ZvResult TZVCAN::readNext(canmsg20& msg) {
    const bool pending = !m_pendingPath.isEmpty();
    if ((pending ? openLog(m_pendingPath) : openFileOf(m_lastgood.time)) == Opened::Failed)
        return ZvResult::NotFound;
    const int64_t next = pending ? 0 : canOffset(m_lastgood) + recordSize;
    // One positional read answers the poll while records come or the file ends here; only at the
    // end, before a torn record or stuck on one that stays invalid does a newer file matter, and
    // readHere gives no answer.
    Fetched fetched = Fetched::Record;
    const auto readHere = [&]() -> std::optional<ZvResult> {
        if (stuck())
            return std::nullopt;
        canmsg20 record;
        fetched = fetch(record, next);
        if (fetched == Fetched::Record)
            return judge(msg, record, next);
        if (fetched == Fetched::Failed)
            return ZvResult::NotFound;
        return std::nullopt;
    };
    if (const std::optional<ZvResult> answer = readHere())
        return *answer;
    // Nothing newer: the gateway is still writing this hour, so wait here for the record.
    const auto waitHere = [&] {
        if (stuck())
            return readAt(msg, next);
        return fetched == Fetched::End ? ZvResult::NoMore : ZvResult::NotFound;
    };

    // The open file is the one the reader stands in, so its path names it without building the
    // name again on every poll.
    const QString current = m_file.path();
    const auto now = NewerLogFileWatch::Clock::now();
    if (m_tookRecord) {
        m_tookRecord = false;
        m_eagerUntil = now + eagerWindow;
    }
    if (!(now < m_eagerUntil && nextHourExists(current))) {
        if (!m_watch.mustLook(logFolder(), current, now))
            return waitHere();
        // A repair may have put a new file in place under the same name.
        if (followReplacement()) {
            if (const std::optional<ZvResult> answer = readHere())
                return *answer;
        }
        const ZvResult step = stepLogFile(QFileInfo(current).fileName(), CanFindMode::Next);
        if (step == ZvResult::FolderMissing)
            return ZvResult::NotFound;
        if (step != ZvResult::Done) {
            m_watch.foundNone(current);
            return waitHere();
        }
    }
    m_watch.forget();
    return leaveFile(msg, next);
}

ZvResult TZVCAN::leaveFile(canmsg20& msg, int64_t next) {
    // The gateway has moved on, so this file is finished, with the records it completed since it
    // was last read here.
    const int64_t size = m_file.size();
    if (next + recordSize <= size) {
        // Finished since the read above: read it as any other record.
        if (!stuck())
            return readAt(msg, next);
        // What still fails here is damaged; take the first good record after it before leaving.
        if (resync(msg, next, size) == ZvResult::Done)
            return ZvResult::Done;
    }
    const QString left = m_file.path();
    if (openLog(m_canpath) == Opened::Failed)
        return ZvResult::NotFound;
    // The damaged or torn tail counts as lost once the reader has really left it. It is not
    // looked at again: from here on the reader waits in the newer file, whose first record may
    // still be unfinished, under the same rules as any other record.
    if (next < size)
        countSkipped(left, (size - next + recordSize - 1) / recordSize, next);
    m_pendingPath = m_canpath;
    m_invalid = 0;
    return readAt(msg, 0);
}

ZvResult TZVCAN::readcan(canmsg20& msg, CanReadMode mode, uint32_t offset, ZvDateTime time) {
    offset &= canPositionOffsetMask;
    switch (mode) {
    case CanReadMode::First:
        if (findcan(0, CanFindMode::First) != ZvResult::Done || !usable(openLog(m_canpath)))
            return ZvResult::NotFound;
        return readAt(msg, 0);
    case CanReadMode::Previous: {
        if (openFileOf(m_lastgood.time) == Opened::Failed)
            return ZvResult::NotFound;
        const int64_t current = canOffset(m_lastgood);
        if (current > 0)
            return readAt(msg, current - recordSize);
        const ZvResult step = stepLogFile(candbname(m_lastgood.time), CanFindMode::Previous);
        if (step != ZvResult::Done)
            return step == ZvResult::NotFound ? ZvResult::NoMore : ZvResult::NotFound;
        if (openLog(m_canpath) == Opened::Failed)
            return ZvResult::NotFound;
        return readLast(msg, ZvResult::NoMore);
    }
    case CanReadMode::AtOffset:
        // No record starts off the grid; a record found there would put every later read off it.
        if (offset % recordSize != 0)
            return ZvResult::Refused;
        if (!usable(openFileOf(time)))
            return ZvResult::NotFound;
        if (m_file.size() < offset)
            return ZvResult::NotFound;
        return readAt(msg, offset);
    case CanReadMode::Next:
        return readNext(msg);
    case CanReadMode::Last:
        if (findcan(0, CanFindMode::Last) != ZvResult::Done || !usable(openLog(m_canpath)))
            return ZvResult::NotFound;
        return readLast(msg, ZvResult::NotFound);
    case CanReadMode::LastOfHour:
        if (time == 0 || !usable(openFileOf(time)))
            return ZvResult::NotFound;
        return readLast(msg, ZvResult::NotFound);
    }
    return ZvResult::NotFound;
}
