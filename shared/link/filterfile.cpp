/*
 * Keeps a single fixed-size filter record at the start of one file. Saving and loading both work
 * on a local copy and hand it to the caller only after the whole transfer has succeeded.
 */
#include "shared/link/filterfile.h"

#include "platform/recordfile.h"
#include "platform/zvpath.h"
#include "shared/model/zvclock.h"

#include <QDir>

#include <cstring>

// Without a data folder there is no file: a relative path would land in the working directory.
FilterFile::FilterFile(const QString& dbdir)
    : m_path(QDir::isAbsolutePath(dbdir) ? zvpath::join(dbdir, filterFileName()) : QString()) {}

ZvResult FilterFile::savefilter(FilterRecord& record) const {
    RecordFile file;
    if (!file.open(m_path, RecordFile::Access::Create))
        return ZvResult::NotOpen;
    FilterRecord stamped = record;
    const ZvDateTime now = zvclock::now();
    // Copied bytewise, since a byte array promises no alignment for a date-time.
    std::memcpy(stamped.data() + filterSaveTimeOffset, &now, sizeof now);
    if (!file.writeAt(0, stamped.data(), filterRecordSize))
        return ZvResult::Refused;
    record = stamped;
    return ZvResult::Done;
}

ZvResult FilterFile::loadfilter(FilterRecord& record) const {
    RecordFile file;
    if (!file.open(m_path, RecordFile::Access::ReadOnly))
        return ZvResult::NotOpen;
    FilterRecord onFile;
    const int64_t got = file.readAt(0, onFile.data(), filterRecordSize);
    if (got == 0)
        return ZvResult::NoMore;
    // A failed read and a partial record both end here: 100 of the 172 bytes give Refused, not
    // NoMore.
    if (got != filterRecordSize)
        return ZvResult::Refused;
    record = onFile;
    return ZvResult::Done;
}
