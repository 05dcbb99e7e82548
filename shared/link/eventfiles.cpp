#include "shared/link/eventfiles.h"

#include "platform/zvpath.h"
#include "shared/link/eventfilename.h"
#include "shared/link/eventfind.h"
#include "shared/link/eventlog.h"
#include "shared/link/eventrecord.h"
#include "shared/link/eventrepair.h"
#include "shared/model/zvclock.h"

#include <QDir>

#include <algorithm>

namespace {

// Records of one month taken into one transfer: a backlog's batch pays one write, and the
// buffer for it stays small.
constexpr std::size_t eventsPerTransfer = 1024;

void reportTornTail(const QString& path, int64_t bytes) {
    qCWarning(eventCategory).noquote()
        << QStringLiteral("%1: torn record of %2 byte(s) at the end overwritten")
               .arg(path)
               .arg(bytes);
}

} // namespace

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
        reportTornTail(m_writer.path(), size - pos);
    return ZvResult::Done;
}

qsizetype EventFiles::appendRunLocked(std::span<const event20> run) {
    if (run.size() > 1) {
        const int64_t size = m_appendAt >= 0 ? m_appendAt : m_writer.size();
        if (size < 0)
            return 0;
        const int64_t pos = size / eventRecordSize * eventRecordSize;
        const auto bytes = static_cast<int64_t>(run.size_bytes());
        if (m_writer.writeAt(pos, run.data(), bytes)) {
            m_appendAt = pos + bytes;
            if (pos != size)
                reportTornTail(m_writer.path(), size - pos);
            return static_cast<qsizetype>(run.size());
        }
        // No part of a failed transfer stays; what room there is goes to whole records, in order.
        m_writer.truncate(pos);
        m_appendAt = -1;
    }
    qsizetype landed = 0;
    while (landed < static_cast<qsizetype>(run.size()) &&
           appendLocked(run[static_cast<std::size_t>(landed)]) == ZvResult::Done)
        ++landed;
    return landed;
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
        // The file was looked up for the first record; the others of its month go with it.
        m_run.clear();
        for (auto it = m_pending.begin();
             it != m_pending.end() && m_run.size() < eventsPerTransfer &&
             eventMonthOf(it->time) == m_writerMonth;
             ++it)
            m_run.push_back(*it);
        const qsizetype landed = appendRunLocked(m_run);
        m_pending.erase(m_pending.begin(), m_pending.begin() + landed);
        written += landed;
        if (landed < static_cast<qsizetype>(m_run.size())) {
            failLocked(ZvResult::Refused,
                       QStringLiteral("Event could not be written to %1; %2 event(s) kept for the "
                                      "next attempt")
                           .arg(m_writer.path())
                           .arg(m_pending.size()));
            return;
        }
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

ZvResult EventFiles::queueLocked(const event20& record) {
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
    return ZvResult::Done;
}

ZvResult EventFiles::writeevent(event20& record) {
    const std::lock_guard lock(m_mutex);
    if (queueLocked(record) != ZvResult::Done)
        return ZvResult::Refused;
    const event20 stored = m_pending.back();
    flushLocked();
    if (!m_pending.empty())
        return m_status.result;
    record = stored;
    return ZvResult::Done;
}

qsizetype EventFiles::writeevents(std::span<const event20> records) {
    const std::lock_guard lock(m_mutex);
    qsizetype queued = 0;
    for (const event20& record : records)
        if (queueLocked(record) == ZvResult::Done)
            ++queued;
    flushLocked();
    // What is still kept back is the newest of the queue: this call's last records first.
    return queued - std::min(queued, static_cast<qsizetype>(m_pending.size()));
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
