#include "shared/link/eventfiles.h"

#include "platform/zvpath.h"
#include "shared/link/eventfilename.h"
#include "shared/link/eventfind.h"
#include "shared/link/eventlog.h"
#include "shared/link/eventrecord.h"
#include "shared/link/eventrepair.h"
#include "shared/model/zvclock.h"

#include <QDir>

EventFiles::EventFiles(const QString& dbdir, qsizetype pendingLimit)
    : m_folder(zvpath::folder(zvpath::join(dbdir, eventDataFolderName()))),
      m_pendingLimit(pendingLimit) {}

QString EventFiles::eventpath(ZvDateTime t) const { return zvpath::join(m_folder, eventdbname(t)); }

ZvResult EventFiles::openeventwrite(ZvDateTime t) {
    const std::lock_guard lock(m_mutex);
    // As eventdbname: a time outside the plant's stands for now.
    return openWriterLocked(eventTimeNamesItsFile(t) ? t : zvclock::now());
}

ZvResult EventFiles::openWriterLocked(ZvDateTime t) {
    const EventMonth month = eventMonthOf(t);
    // The file stays open from event to event; a file deleted or put in place by another
    // program meanwhile is followed by its name.
    if (m_writer.isOpen() && month == m_writerMonth) {
        const RecordFile::Follow follow = m_writer.reopenIfReplaced();
        if (follow == RecordFile::Follow::Same)
            return ZvResult::Done;
        m_appendAt = -1;
        if (follow == RecordFile::Follow::Reopened)
            return ZvResult::Done;
    }
    m_writer.close();
    m_writerMonth = -1;
    m_appendAt = -1;
    // The folder is made with the first event ever; an existing one is no error.
    QDir().mkpath(m_folder);
    if (!m_writer.open(zvpath::join(m_folder, eventFileName(month)), RecordFile::Access::Create))
        return ZvResult::NotFound;
    m_writerMonth = month;
    return ZvResult::Done;
}

ZvResult EventFiles::appendLocked(const event20& record) {
    const int64_t size = m_appendAt >= 0 ? m_appendAt : m_writer.size();
    if (size < 0)
        return ZvResult::Refused;
    // A torn record left at the end by a crash is overwritten, so that the file stays on the
    // record grid and the record numbers of the events after it stay true.
    const int64_t pos = size / eventRecordSize * eventRecordSize;
    if (!m_writer.writeAt(pos, &record, eventRecordSize)) {
        m_writer.truncate(pos);
        m_appendAt = -1;
        return ZvResult::Refused;
    }
    m_appendAt = pos + eventRecordSize;
    if (pos != size)
        qCWarning(eventCategory).noquote()
            << QStringLiteral("%1: torn record of %2 byte(s) at the end overwritten")
                   .arg(m_writer.path())
                   .arg(size - pos);
    return ZvResult::Done;
}

void EventFiles::failLocked(ZvResult result, const QString& text) {
    m_status.result = result;
    m_status.text = text;
    if (!m_failing)
        qCWarning(eventCategory).noquote() << text;
    m_failing = true;
}

void EventFiles::loseLocked(const QString& text) {
    ++m_status.lost;
    m_status.result = ZvResult::Refused;
    m_status.text = text;
    // While the queue stays full every event is lost; the first says so, the count follows
    // when the files can be written again.
    if (!m_failing || m_lostWhileFailing == 0)
        qCWarning(eventCategory).noquote() << text;
    if (m_failing)
        ++m_lostWhileFailing;
}

void EventFiles::flushLocked() {
    qsizetype written = 0;
    while (!m_pending.empty()) {
        const event20& next = m_pending.front();
        if (openWriterLocked(next.time) != ZvResult::Done) {
            failLocked(ZvResult::NotOpen,
                       QStringLiteral("Event file %1 cannot be opened; %2 event(s) kept for the "
                                      "next attempt")
                           .arg(eventpath(next.time))
                           .arg(m_pending.size()));
            return;
        }
        if (appendLocked(next) != ZvResult::Done) {
            failLocked(ZvResult::Refused,
                       QStringLiteral("Event could not be written to %1; %2 event(s) kept for the "
                                      "next attempt")
                           .arg(m_writer.path())
                           .arg(m_pending.size()));
            return;
        }
        m_pending.pop_front();
        ++written;
    }
    if (m_failing)
        qCWarning(eventCategory).noquote()
            << QStringLiteral("Event files writable again: %1 event(s) written, %2 lost "
                              "meanwhile")
                   .arg(written)
                   .arg(m_lostWhileFailing);
    m_failing = false;
    m_lostWhileFailing = 0;
    m_status.result = ZvResult::Done;
    m_status.text.clear();
}

ZvResult EventFiles::writeevent(event20& record) {
    const std::lock_guard lock(m_mutex);
    if (!eventTimeNamesItsFile(record.time)) {
        loseLocked(QStringLiteral("Event of type %1 at device %2 refused: its time %3 names no "
                                  "event file")
                       .arg(record.type)
                       .arg(record.address)
                       .arg(record.time, 0, 'f', 6));
        return ZvResult::Refused;
    }
    if (m_pending.size() >= static_cast<size_t>(m_pendingLimit)) {
        flushLocked();
        if (m_pending.size() >= static_cast<size_t>(m_pendingLimit)) {
            loseLocked(QStringLiteral("Event of type %1 at device %2 lost: %3 events are kept back "
                                      "already")
                           .arg(record.type)
                           .arg(record.address)
                           .arg(m_pending.size()));
            return ZvResult::Refused;
        }
    }
    event20 stored = record;
    stored.check = event20CheckByte(stored);
    m_pending.push_back(stored);
    flushLocked();
    if (!m_pending.empty())
        return m_status.result;
    record = stored;
    return ZvResult::Done;
}

ZvResult EventFiles::retrypending() {
    const std::lock_guard lock(m_mutex);
    flushLocked();
    return m_pending.empty() ? ZvResult::Done : m_status.result;
}

EventWriteStatus EventFiles::writestatus() const {
    const std::lock_guard lock(m_mutex);
    EventWriteStatus status = m_status;
    status.pending = static_cast<qsizetype>(m_pending.size());
    return status;
}

ZvResult EventFiles::repaireventfile() {
    const std::lock_guard lock(m_mutex);
    const std::optional<QStringList> names = eventFileNames(m_folder);
    if (!names || names->isEmpty())
        return ZvResult::Refused;
    // The repair may shorten the file in place.
    m_appendAt = -1;
    return repairEventFile(zvpath::join(m_folder, names->last()));
}

void EventFiles::closeall() {
    const std::lock_guard lock(m_mutex);
    m_writer.close();
    m_writerMonth = -1;
    m_appendAt = -1;
}
