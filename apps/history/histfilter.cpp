/*
 * Guards one filter record with a mutex and counts its changes, so that threads can test
 * transports, copy the record or replace it without seeing half a change. Loading and saving pass
 * the record through the filter file as plain bytes, with the file access itself outside the lock.
 */
#include "apps/history/histfilter.h"

#include "shared/link/passwordcheck.h"

#include <cstring>

HistFilter::HistFilter(const QString& dbdir) : m_file(dbdir) {}

bool HistFilter::matchfilter(const transport& record) const {
    const std::lock_guard lock(m_mutex);
    return ::matchfilter(m_record, record);
}

histfilterrecord HistFilter::snapshot(uint64_t* generation) const {
    const std::lock_guard lock(m_mutex);
    // Read under the lock that touch() is called under, so the number belongs to exactly this
    // copy.
    if (generation)
        *generation = m_generation.load();
    return m_record;
}

bool HistFilter::active() const {
    const std::lock_guard lock(m_mutex);
    return m_record.active != 0;
}

void HistFilter::setactive(bool on) {
    const std::lock_guard lock(m_mutex);
    // Setting the state it already has leaves the generation alone, so a running worker's result
    // stays valid.
    if ((m_record.active != 0) == on)
        return;
    m_record.active = on ? 1 : 0;
    touch();
}

int32_t HistFilter::lastcount() const {
    const std::lock_guard lock(m_mutex);
    return filterLastCount(m_record);
}

void HistFilter::settanfilter(bool on, uint32_t tan) {
    const std::lock_guard lock(m_mutex);
    m_record.tanon = on ? 1 : 0;
    m_record.templ.tan = tan;
    touch();
    m_changed.store(true);
}

bool HistFilter::setrecord(const histfilterrecord& record) {
    const std::lock_guard lock(m_mutex);
    // Compared before the assignment and over all bytes, so a record that differs only in savetime
    // counts as changed too.
    const bool differs = std::memcmp(&record, &m_record, sizeof record) != 0;
    m_record = record;
    if (differs)
        touch();
    return differs;
}

void HistFilter::setpasswords(const QStringList& stored) { m_passwords = stored; }

bool HistFilter::unlocks(const QString& typed) const {
    return passwordMatchesAny(typed, m_passwords);
}

ZvResult HistFilter::savefilter() {
    FilterRecord bytes = toFilterBytes(snapshot());
    const ZvResult result = m_file.savefilter(bytes);
    if (result == ZvResult::Done) {
        const std::lock_guard lock(m_mutex);
        // Only the save time is copied back: a filter change made during the file access survives,
        // and the generation does not move.
        std::memcpy(&m_record.savetime, bytes.data() + filterSaveTimeOffset,
                    sizeof m_record.savetime);
    }
    return result;
}

ZvResult HistFilter::loadfilter() {
    FilterRecord bytes{};
    const ZvResult result = m_file.loadfilter(bytes);
    // setrecord() takes the mutex itself; holding it here would deadlock, as std::mutex is not
    // recursive.
    if (result == ZvResult::Done)
        setrecord(fromFilterBytes(bytes));
    return result;
}

void HistFilter::touch() { m_generation.fetch_add(1); }
