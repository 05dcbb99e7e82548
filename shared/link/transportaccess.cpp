/*
 * Gives the threads of a program one shared way into a transport history. The constructor picks
 * the file and sets the link's options; after that the public calls that touch the history take
 * m_mutex and pass the work on to the single m_history. The start-up repair is the one longer
 * path: cut the tail, set the links, close what is open, all under one lock. The private
 * closeOpenTransports takes no lock itself and relies on its caller holding it.
 */
#include "shared/link/transportaccess.h"

#include "platform/zvpath.h"
#include "shared/link/historyrepair.h"
#include "shared/link/linkrecordslog.h"

#include <QFileInfo>

#include <cstring>

namespace {

FahrtOptions plantLinkOptions() {
    FahrtOptions options;
    options.tanIndexSize = TransportAccess::tanIndexSize;
    options.zeroRecordFirst = true;
    // Without a pause a read that finds nothing yet returns at once; waiting here would also block
    // the other threads, since the read runs under m_mutex.
    options.notYetPause = std::chrono::milliseconds{0};
    // Only the main program appends here, and its start fills the table; the other programs
    // only read and need no pass over the whole file.
    options.indexAtInit = false;
    return options;
}

// The record a history of the plant link begins with; it stands for no transport.
bool isZeroRecord(const transport& record) {
    // The comparison covers the full size of the record, so one differing byte is enough to make
    // it count as a transport.
    static const transport zero{};
    return std::memcmp(&record, &zero, sizeof zero) == 0;
}

} // namespace

// The path is const, so an object stays with the master file or with the copy for its whole life.
TransportAccess::TransportAccess(const zvdirectorys& dirs, bool writer)
    : m_path(historyPath(dirs, writer)), m_history(plantLinkOptions()) {
    m_history.init(m_path);
}

QString TransportAccess::historyPath(const zvdirectorys& dirs, bool writer) {
    return writer ? zvpath::join(dirs.dbdir, historyFileName())
                  : zvpath::join(dirs.localdir, historyCopyFileName());
}

ZvResult TransportAccess::openhistread() {
    const std::lock_guard lock(m_mutex);
    return m_history.openfahrtdbread();
}

ZvResult TransportAccess::openhistedit() {
    const std::lock_guard lock(m_mutex);
    return m_history.openfahrtdbedit();
}

ZvResult TransportAccess::openhistappend() {
    const std::lock_guard lock(m_mutex);
    return m_history.openfahrtdbwrite();
}

// Opens the history itself, so callers need no openhistread first. When that fails, the file's
// existence decides: a present file gives Refused, an absent one NoMore, which lets a reader start
// before anything was written.
ZvResult TransportAccess::readtransport(transport& t, FahrtReadMode mode, HistoryOffset offset) {
    const std::lock_guard lock(m_mutex);
    // Before the main program's first append there is no history, and so no record yet.
    if (m_history.openfahrtdbread() != ZvResult::Done)
        return QFileInfo::exists(m_path) ? ZvResult::Refused : ZvResult::NoMore;
    return m_history.readfahrt(t, mode, offset);
}

ZvResult TransportAccess::edittransport(const transport& t) {
    const std::lock_guard lock(m_mutex);
    return m_history.editfahrt(t);
}

ZvResult TransportAccess::appendtransport(transport& t) {
    const std::lock_guard lock(m_mutex);
    return m_history.writefahrt(t);
}

void TransportAccess::holdhistory() {
    const std::lock_guard lock(m_mutex);
    m_history.holdfile();
}

void TransportAccess::releasehistory() {
    const std::lock_guard lock(m_mutex);
    m_history.releasefile();
}

// The mutex covers this call only, not the batch: calls from other threads can come in between
// until writebatch.
void TransportAccess::beginbatch() {
    const std::lock_guard lock(m_mutex);
    m_history.beginbatch();
}

int64_t TransportAccess::batchrecords() const {
    const std::lock_guard lock(m_mutex);
    return m_history.batchrecords();
}

bool TransportAccess::batchwaiting() const {
    const std::lock_guard lock(m_mutex);
    return m_history.batchwaiting();
}

ZvResult TransportAccess::writebatch() {
    const std::lock_guard lock(m_mutex);
    return m_history.writebatch();
}

ZvResult TransportAccess::edittransports(const std::vector<transport>& records) {
    const std::lock_guard lock(m_mutex);
    return m_history.editfahrts(records);
}

int TransportAccess::relinktail() {
    const std::lock_guard lock(m_mutex);
    return m_history.relinktail();
}

HistoryOffset TransportAccess::searchTANindex(Tan tan, HistoryOffset offset) {
    const std::lock_guard lock(m_mutex);
    return m_history.searchTANindex(tan, offset);
}

std::optional<HistoryOffset> TransportAccess::findTAN(Tan tan) const {
    const std::lock_guard lock(m_mutex);
    return m_history.findTAN(tan);
}

ZvResult TransportAccess::repairjobhist() {
    const std::lock_guard lock(m_mutex);
    // The cut comes first because the steps after it walk the records and rewrite some of them.
    const ZvResult cut = repairHistoryTail(m_path);
    if (cut != ZvResult::Done)
        return cut;
    // Calls m_history directly: the public relinktail would lock m_mutex a second time, and a
    // std::mutex is not recursive. A failure here is only logged; the open transports are still
    // closed.
    if (const int relinked = m_history.relinktail(); relinked != 0)
        qCWarning(lcLinkRecords).noquote()
            << (relinked < 0 ? QStringLiteral("%1: the links of the last records cannot be "
                                              "checked or set")
                                   .arg(m_path)
                             : QStringLiteral("%1: %2 link(s) of the last records set or cleared "
                                              "as their previous links say, after a crash")
                                   .arg(m_path)
                                   .arg(relinked));
    closeOpenTransports();
    return ZvResult::Done;
}

void TransportAccess::closeopentransports() {
    const std::lock_guard lock(m_mutex);
    closeOpenTransports();
}

void TransportAccess::closeOpenTransports() {
    uint64_t failed = 0;
    // One pass does both jobs: initTANindex fills the table while the callback sees each record.
    m_history.initTANindex([&](const transport& record) {
        if ((record.flags & transportFlagClosed) != 0 || isZeroRecord(record))
            return;
        // The callback gets a const record, so the flags are changed in a copy, which editfahrt
        // writes back at the offset it carries.
        transport closed = record;
        // No table of open transports holds it any more once it is closed.
        closed.flags = static_cast<uint16_t>(
            (closed.flags | transportFlagClosed | transportFlagNotArrived) & ~transportFlagOpen);
        // A failed rewrite is counted and the pass goes on, so one bad record does not leave the
        // later ones open.
        if (m_history.editfahrt(closed) != ZvResult::Done)
            ++failed;
    });
    if (failed != 0)
        qCWarning(lcLinkRecords).noquote()
            << QStringLiteral("%1: %2 open transport(s) could not be closed")
                   .arg(m_path)
                   .arg(failed);
}

uint64_t TransportAccess::failedrelinks() const {
    const std::lock_guard lock(m_mutex);
    return m_history.failedrelinks();
}

void TransportAccess::close() {
    const std::lock_guard lock(m_mutex);
    m_history.shutdown();
}
