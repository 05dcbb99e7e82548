/*
 * Passes one edit record between two programs through small numbered files. Each public call that
 * touches a file takes the mutex, gets its handle from openWrite or openRead, and transfers the
 * record at offset 0. There is one handle per direction, so a call with another n moves that
 * handle to the other file.
 */
#include "shared/link/gfxeditfiles.h"

#include "platform/zvpath.h"

GfxEditFiles::GfxEditFiles(const QString& localdir) : m_localdir(localdir) {}

QString GfxEditFiles::path(uint8_t n) const { return zvpath::join(m_localdir, gfxEditFileName(n)); }

ZvResult GfxEditFiles::opengfxeditwrite(uint8_t n) {
    const std::lock_guard lock(m_mutex);
    return openWrite(n);
}

ZvResult GfxEditFiles::opengfxeditread(uint8_t n) {
    const std::lock_guard lock(m_mutex);
    return openRead(n);
}

// Expects m_mutex to be held. The mutex is not recursive, so writegfxedit must call this and not
// opengfxeditwrite, which would lock it a second time.
ZvResult GfxEditFiles::openWrite(uint8_t n) {
    const QString wanted = path(n);
    // A file deleted under the name is made again below rather than written unseen.
    if (m_writer.isOpen() && m_writer.path() == wanted &&
        m_writer.reopenIfReplaced() != RecordFile::Follow::Lost)
        return ZvResult::Done;
    if (m_writer.open(wanted, RecordFile::Access::ReadWrite))
        return ZvResult::Done;
    // The first writer on this PC makes the file, empty, for the reader to find.
    RecordFile created;
    // The outcome is not looked at, because the caller gets NotOpen either way and tries again.
    // This handle closes on return; the next call opens the file through m_writer.
    created.open(wanted, RecordFile::Access::Create);
    return ZvResult::NotOpen;
}

ZvResult GfxEditFiles::openRead(uint8_t n) {
    const QString wanted = path(n);
    // The path is compared as well, since the open handle may belong to another n.
    if (m_reader.isOpen() && m_reader.path() == wanted) {
        m_reader.reopenIfReplaced();
        return ZvResult::Done;
    }
    return m_reader.open(wanted, RecordFile::Access::ReadOnly) ? ZvResult::Done : ZvResult::NotOpen;
}

ZvResult GfxEditFiles::writegfxedit(const gfxdata& gfx, uint16_t id, uint8_t n, uint8_t waypoint) {
    const std::lock_guard lock(m_mutex);
    if (openWrite(n) != ZvResult::Done)
        return ZvResult::NotOpen;
    gfxeditrecord record{};
    record.id = id;
    record.gfx = gfx;
    record.waypoint = waypoint;
    return m_writer.writeAt(0, &record, sizeof record) ? ZvResult::Done : ZvResult::Refused;
}

ZvResult GfxEditFiles::readgfxedit(gfxdata& gfx, uint16_t& id, uint8_t n, uint8_t& waypoint) {
    const std::lock_guard lock(m_mutex);
    if (openRead(n) != ZvResult::Done)
        return ZvResult::Refused;
    gfxeditrecord record;
    const int64_t got = m_reader.readAt(0, &record, sizeof record);
    if (got < 0)
        return ZvResult::Refused;
    // A file just made by openWrite gives 0 bytes and so NoMore; a negative count was already
    // refused above.
    if (got < int64_t{sizeof record})
        return ZvResult::NoMore;
    gfx = record.gfx;
    id = record.id;
    waypoint = record.waypoint;
    return ZvResult::Done;
}

void GfxEditFiles::close() {
    const std::lock_guard lock(m_mutex);
    m_writer.close();
    m_reader.close();
}
