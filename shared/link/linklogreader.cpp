/*
 * Passes file searches and single-record reads on to one TZVCAN member, which keeps the open file
 * and the position from one call to the next. The repair goes further: it picks a path, opens that
 * file, judges its size and end, and then leaves it alone, removes it or hands the open reader to
 * rewriteLogFile.
 */
#include "shared/link/linklogreader.h"

#include "shared/link/canlogrepair.h"
#include "shared/link/validtime.h"

#include <QFile>
#include <QLoggingCategory>

namespace {

constexpr int64_t recordSize = sizeof(canmsg20);

Q_LOGGING_CATEGORY(messageLogCategory, "zelva.messagelog")

// The last record of the open file ends it where its position word says and fits the file.
bool endIsSound(const TZVCAN& can, int64_t size) {
    canmsg20 last;
    // The order matters: a file of three records and 5 bytes fails the first test without a read,
    // while one of exactly three records has the record at 2 * recordSize read and checked.
    // Callers rule out size 0 first, as it would pass the remainder test and give a negative
    // offset.
    return size % recordSize == 0 && can.readrecords(size - recordSize, &last, 1) == 1 &&
           can.fitsfile(last, size - recordSize);
}

} // namespace

void LinkLogReader::init(const QString& folder) {
    m_can.init(folder, earliestValidTime, CanInvalidRecords::ReportEachTime);
}

ZvResult LinkLogReader::opencanfilebyname(const QString& path) {
    return m_can.opencanfilebyname(path);
}

ZvResult LinkLogReader::opencanfilebytime(ZvDateTime time) {
    const ZvResult result = m_can.opencanfilebytime(time);
    if (result == ZvResult::Done)
        m_can.setcanfiletime(QString(), time);
    return result;
}

void LinkLogReader::setcanfiletime(const QString& path, ZvDateTime time) {
    m_can.setcanfiletime(path, time);
}

ZvResult LinkLogReader::findcan(CanFindMode mode, QString& path, ZvDateTime time) {
    const ZvResult result = m_can.findcan(time, mode);
    // Set whatever the result is, so the caller has to look at the result before using the path.
    path = m_can.canpath();
    return result;
}

bool LinkLogReader::canrecordvalid(ZvDateTime time) const { return m_can.checkcanmsgtime(time); }

ZvResult LinkLogReader::readcan(canmsg20& record, CanReadMode mode, uint32_t offset,
                                ZvDateTime time) {
    return m_can.readcan(record, mode, offset, time);
}

ZvResult LinkLogReader::repaircanfile(LogRepair which) {
    QString path;
    if (which == LogRepair::NewestFile) {
        if (m_can.findcan(0, CanFindMode::Last) != ZvResult::Done)
            return ZvResult::NotFound;
        path = m_can.canpath();
    } else {
        // Takes the file that is open, not the one the last search settled on; an empty path ends
        // as NotOpen below.
        path = m_can.openpath();
    }
    if (path.isEmpty() || m_can.opencanfilebyname(path) != ZvResult::Done)
        return ZvResult::NotOpen;
    const int64_t size = m_can.filesize();
    // An empty newest file stays in place, whereas an empty file under OpenFile goes on to the
    // removal below.
    if (which == LogRepair::NewestFile && (size == 0 || endIsSound(m_can, size)))
        return ZvResult::Done;

    if (size < recordSize) {
        // Lets go of the file before its name is removed; from here on the reader has no file
        // open, even when the removal fails.
        m_can.shutdown();
        if (!QFile::remove(path))
            return ZvResult::Refused;
        // An empty file held no data, so its removal is not logged.
        if (size > 0)
            qCWarning(messageLogCategory).noquote()
                << QStringLiteral("%1: %2 byte(s) without a whole record, file removed")
                       .arg(path)
                       .arg(size);
        return ZvResult::Done;
    }
    const LogRewrite rewrite = rewriteLogFile(m_can);
    if (rewrite.result != ZvResult::Done) {
        qCWarning(messageLogCategory).noquote()
            << QStringLiteral("%1: repaired copy could not be written, file left as it was")
                   .arg(path);
        return rewrite.result;
    }
    if (rewrite.removed > 0)
        qCWarning(messageLogCategory).noquote()
            << QStringLiteral("%1: %2 damaged record(s) removed, %3 kept")
                   .arg(path)
                   .arg(rewrite.removed)
                   .arg(rewrite.kept);
    return ZvResult::Done;
}
