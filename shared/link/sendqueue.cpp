/*
 * Collects telegrams in a fixed table and appends them to the newest send file in one write.
 * sendcan queues a telegram and decides when flush runs; flush searches for the newest file anew
 * in each round and either empties the table or leaves the unwritten telegrams at its front, in
 * their order. flush and keepUnwritten take no lock themselves and rely on the caller holding
 * m_mutex.
 */
#include "shared/link/sendqueue.h"

#include "shared/link/sendlength.h"

#include <QLoggingCategory>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(sendQueueCategory, "zelva.sendqueue")

// The gateway deletes a send file only once a newer one has content, so a file that vanished
// between the search and the lock has a successor that stays; a few rounds always reach it.
constexpr int rounds = 4;

} // namespace

SendQueue::SendQueue(const QString& dataFolder) : m_finder(dataFolder) {}

SendQueue::~SendQueue() {
    // No last flush is tried and no lock is taken, so no other thread may still be using the
    // queue.
    if (m_count > 0)
        qCWarning(sendQueueCategory).noquote()
            << QStringLiteral("%1 queued telegram(s) never reached a send file").arg(m_count);
}

ZvResult SendQueue::sendcan(canmsg20& record, bool flushNow, SendFailure onFailure) {
    // Looks only at the caller's record, so it needs no lock: on a normal line length 6 passes and
    // 7 is refused.
    if (record.length > longestSendLength(record))
        return ZvResult::Refused;
    const std::lock_guard lock(m_mutex);
    // Earlier failed flushes can leave the table full. Even a partly failed retry makes room: with
    // 5 of 128 written, 123 remain and the new telegram is accepted.
    if (m_count == capacity)
        flush();
    if (m_count == capacity) {
        ++m_refusedFull;
        qCWarning(sendQueueCategory).noquote()
            << QStringLiteral("queue full and not flushed: telegram refused, %1 in all")
                   .arg(m_refusedFull);
        return ZvResult::Refused;
    }
    m_table[m_count++] = record;
    // With 127 queued before, this telegram is the 128th and causes a flush without being asked
    // to.
    if (!flushNow && m_count < capacity)
        return ZvResult::Done;

    const Flushed flushed = flush();
    if (flushNow)
        m_file.close();
    if (flushed.result == ZvResult::Done) {
        // The caller's record was the last in the table, so the end of the whole write is the end
        // of that record.
        record.position = flushed.end;
        return ZvResult::Done;
    }
    // A failed flush writes none of the records from the caller's on, and it is the last one.
    if (onFailure == SendFailure::Drop) {
        // Shortening the count removes just the caller's record; those queued before it still wait
        // for the next flush.
        --m_count;
        ++m_dropped;
        qCWarning(sendQueueCategory).noquote()
            << QStringLiteral("telegram not written and dropped, %1 in all").arg(m_dropped);
    }
    return flushed.result;
}

SendQueue::Flushed SendQueue::flush() {
    QString path;
    for (int round = 0; round < rounds; ++round) {
        if (m_finder.findsendcan(SendFindMode::Last, path) != ZvResult::Done)
            return {ZvResult::Refused};
        // A newer file has appeared since the last flush, and writing on into the old one would
        // miss it.
        if (m_file.isOpen() && m_file.path() != path)
            m_file.close();
        if (!m_file.isOpen() && !m_file.open(path))
            return {ZvResult::NotOpen};
        const SendFile::Appended appended = m_file.append(m_table.data(), m_count);
        if (appended.tornBytes > 0) {
            ++m_tornTails;
            qCWarning(sendQueueCategory).noquote()
                << QStringLiteral("%1: torn record of %2 byte(s) at the end replaced, %3 in all")
                       .arg(path)
                       .arg(appended.tornBytes)
                       .arg(m_tornTails);
        }
        switch (appended.outcome) {
        case SendFile::Outcome::Written:
            m_count = 0;
            return {ZvResult::Done, appended.end};
        case SendFile::Outcome::Gone:
            // The table is untouched, so the next round appends the same telegrams to whichever
            // file is then the newest.
            m_file.close();
            break;
        case SendFile::Outcome::Busy:
            qCWarning(sendQueueCategory).noquote()
                << QStringLiteral("%1: locked by another writer for too long, %2 telegram(s) wait")
                       .arg(path)
                       .arg(m_count);
            return {ZvResult::NotOpen};
        case SendFile::Outcome::Failed:
            // Records already on file must leave the table, or the next flush would send them
            // twice.
            keepUnwritten(appended.written);
            qCWarning(sendQueueCategory).noquote()
                << QStringLiteral("%1: write failed, %2 telegram(s) wait").arg(path).arg(m_count);
            return {ZvResult::Refused};
        }
    }
    qCWarning(sendQueueCategory).noquote()
        << QStringLiteral(
               "send files deleted under the writer %1 times in a row, %2 telegram(s) wait")
               .arg(rounds)
               .arg(m_count);
    return {ZvResult::NotOpen};
}

void SendQueue::keepUnwritten(int written) {
    // With 5 queued and 2 written, entries 2 to 4 move to 0 to 2 and the count becomes 3.
    std::copy(m_table.begin() + written, m_table.begin() + m_count, m_table.begin());
    m_count -= written;
}

ZvResult SendQueue::findsendcan(SendFindMode mode, QString& path) {
    const std::lock_guard lock(m_mutex);
    // flush moves the same remembered name to the newest file, so a flush between First and Next
    // makes that Next continue from there.
    return m_finder.findsendcan(mode, path);
}

void SendQueue::closesendfile() {
    const std::lock_guard lock(m_mutex);
    m_file.close();
}

int SendQueue::queued() const {
    const std::lock_guard lock(m_mutex);
    return m_count;
}

uint64_t SendQueue::refusedfull() const {
    const std::lock_guard lock(m_mutex);
    return m_refusedFull;
}

uint64_t SendQueue::dropped() const {
    const std::lock_guard lock(m_mutex);
    return m_dropped;
}

uint64_t SendQueue::torntails() const {
    const std::lock_guard lock(m_mutex);
    return m_tornTails;
}
