#include "shared/model/zvfahrt.h"

#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <limits>
#include <map>
#include <thread>
#include <vector>

namespace {

constexpr int64_t recordSize = sizeof(transport);
// Looks at the size this often before telling a caller that an offset is not written yet.
constexpr int sizeLooks = 7;
// Own offsets are 32-bit; the file must not grow past what they can name.
constexpr int64_t largestOwnOffset = std::numeric_limits<uint32_t>::max() - recordSize + 1;
// Records per transfer while the index is built from the whole file.
constexpr int64_t indexBlockRecords = 1024;

Q_LOGGING_CATEGORY(historyCategory, "zelva.history")

// Reports the records one operation stepped over once it is over, however it ends.
class SkipReport {
  public:
    SkipReport(const uint64_t& skipped, const QString& path, const char* operation)
        : m_skipped(skipped), m_before(skipped), m_path(path), m_operation(operation) {}
    ~SkipReport() {
        if (m_skipped != m_before)
            qCWarning(historyCategory).noquote()
                << QStringLiteral("%1: %2 damaged record(s) skipped %3, %4 in all")
                       .arg(m_path)
                       .arg(m_skipped - m_before)
                       .arg(QLatin1StringView(m_operation))
                       .arg(m_skipped);
    }
    SkipReport(const SkipReport&) = delete;
    SkipReport& operator=(const SkipReport&) = delete;

  private:
    const uint64_t& m_skipped;
    const uint64_t m_before;
    const QString& m_path;
    const char* m_operation;
};

} // namespace

TZVFahrt::TZVFahrt(const FahrtOptions& options)
    : m_options(options), m_index(static_cast<size_t>(std::max(options.tanIndexSize, 1))) {}

void TZVFahrt::init(const QString& path) {
    if (path == m_path)
        return;
    // Handles of the previous file must not serve the new one.
    shutdown();
    m_path = path;
    clearIndex();
    m_indexIdentity = RecordFile::Identity{};
    m_next = 0;
    m_last = transport{};
    if (m_options.indexAtInit)
        initTANindex();
}

void TZVFahrt::shutdown() {
    m_reader.close();
    m_writer.close();
}

int64_t TZVFahrt::filesize() const {
    const RecordFile& file = m_reader.isOpen() ? m_reader : m_writer;
    return std::max<int64_t>(file.size(), 0);
}

ZvResult TZVFahrt::openfahrtdbwrite() { return openWriter(RecordFile::Access::Create); }

ZvResult TZVFahrt::openfahrtdbedit() { return openWriter(RecordFile::Access::ReadWrite); }

ZvResult TZVFahrt::openfahrtdbread() {
    if (m_reader.isOpen() || m_reader.open(m_path, RecordFile::Access::ReadOnly))
        return ZvResult::Done;
    return ZvResult::NotOpen;
}

ZvResult TZVFahrt::openWriter(RecordFile::Access access) {
    if (m_writer.isOpen() && m_held && m_heldChecked)
        return ZvResult::Done;
    m_heldSize = -1;
    if (m_writer.isOpen() && m_writer.reopenIfReplaced() != RecordFile::Follow::Lost) {
        m_heldChecked = m_held;
        return ZvResult::Done;
    }
    if (!m_writer.open(m_path, access))
        return ZvResult::NotOpen;
    m_heldChecked = m_held;
    return ZvResult::Done;
}

void TZVFahrt::holdfile() {
    m_held = true;
    m_heldChecked = false;
    m_heldSize = -1;
}

void TZVFahrt::releasefile() {
    m_held = false;
    m_heldChecked = false;
    m_heldSize = -1;
}

int64_t TZVFahrt::writerSize() const { return m_heldSize >= 0 ? m_heldSize : m_writer.size(); }

int64_t TZVFahrt::readerSize() const {
    return m_options.sizeSource ? m_options.sizeSource(m_reader) : m_reader.size();
}

void TZVFahrt::clearIndex() {
    std::fill(m_index.begin(), m_index.end(), TanSlot{});
    m_cursor = 0;
}

int TZVFahrt::findSlot(uint32_t tan) const {
    for (size_t i = 0; i < m_index.size(); ++i)
        if (m_index[i].used && m_index[i].tan == tan)
            return static_cast<int>(i);
    return -1;
}

void TZVFahrt::remember(uint32_t tan, uint32_t offset) {
    m_index[static_cast<size_t>(m_cursor)] = TanSlot{tan, offset, true};
    m_cursor = (m_cursor + 1) % static_cast<int>(m_index.size());
}

HistoryOffset TZVFahrt::searchTANindex(Tan tan, HistoryOffset offset) {
    const auto key = static_cast<uint32_t>(tan);
    // TAN 0 is what an empty or damaged record holds; it must never join a chain.
    if (key == 0)
        return offset;
    const int slot = findSlot(key);
    if (slot < 0) {
        remember(key, static_cast<uint32_t>(offset));
        return offset;
    }
    const auto previous = HistoryOffset{m_index[slot].offset};
    m_index[slot].offset = static_cast<uint32_t>(offset);
    return previous;
}

std::optional<HistoryOffset> TZVFahrt::findTAN(Tan tan) const {
    const auto key = static_cast<uint32_t>(tan);
    const int slot = key == 0 ? -1 : findSlot(key);
    if (slot < 0)
        return std::nullopt;
    return HistoryOffset{m_index[slot].offset};
}

ZvResult TZVFahrt::initTANindex() { return initTANindex({}); }

ZvResult TZVFahrt::initTANindex(const std::function<void(const transport&)>& each) {
    // The cursors belong to the file the index is read from.
    m_next = 0;
    m_last = transport{};
    const SkipReport report(m_skipped, m_path, "while building the TAN index");
    if (openfahrtdbread() != ZvResult::Done) {
        m_indexIdentity = RecordFile::Identity{};
        return ZvResult::Refused;
    }
    m_reader.reopenIfReplaced();
    m_indexIdentity = m_reader.identity();
    // The same walk as First and then Next until the end, with many records per transfer.
    std::vector<transport> block(indexBlockRecords);
    const int64_t blockBytes = indexBlockRecords * recordSize;
    int64_t pos = 0;
    for (;;) {
        const int64_t got = m_reader.readAt(pos, block.data(), blockBytes);
        if (got < 0)
            return ZvResult::Refused;
        for (int64_t i = 0; i < got / recordSize; ++i, pos += recordSize) {
            const transport& record = block[static_cast<size_t>(i)];
            if (record.ownoffset == pos) {
                if (!hasMadeUpTan(record))
                    searchTANindex(Tan{record.tan}, HistoryOffset{record.ownoffset});
                m_last = record;
                m_next = pos + recordSize;
                if (each)
                    each(record);
            } else if (pos + recordSize >= m_reader.size()) {
                // The last record may still be in writing; Next waits for it.
                m_next = pos;
                return ZvResult::NoMore;
            } else {
                ++m_skipped;
            }
        }
        if (got < blockBytes)
            return got % recordSize == 0 ? ZvResult::NoMore : ZvResult::Refused;
    }
}

bool TZVFahrt::linkedRecord(uint32_t offset, uint32_t tan, transport& record) const {
    if (offset % recordSize != 0)
        return false;
    if (const int64_t kept = keptIndex(offset); kept >= 0)
        record = m_batch.records[static_cast<size_t>(kept)];
    else if (m_writer.readAt(offset, &record, recordSize) != recordSize)
        return false;
    else if (const std::optional<uint32_t> link = comingLink(offset))
        record.nextlink = *link;
    return record.ownoffset == offset && record.tan == tan;
}

int64_t TZVFahrt::keptIndex(int64_t offset) const {
    const int64_t index = (offset - m_batch.start) / recordSize;
    if (offset < m_batch.start || (offset - m_batch.start) % recordSize != 0 ||
        index >= batchrecords())
        return -1;
    return index;
}

std::optional<uint32_t> TZVFahrt::comingLink(int64_t offset) const {
    const auto found = m_batch.links.find(static_cast<uint32_t>(offset));
    if (found == m_batch.links.end())
        return std::nullopt;
    return found->second.to;
}

void TZVFahrt::beginbatch() { m_batch.open = true; }

ZvResult TZVFahrt::writebatch() {
    if (!batchwaiting()) {
        m_batch.open = false;
        return ZvResult::Done;
    }
    if (openWriter(RecordFile::Access::Create) != ZvResult::Done)
        return ZvResult::NotOpen;
    if (!m_batch.records.empty()) {
        const int64_t bytes = batchrecords() * recordSize;
        if (!m_writer.writeAt(m_batch.start, m_batch.records.data(), bytes)) {
            // A part that landed would end in a torn record; the next try writes all of it.
            m_writer.truncate(m_batch.start);
            m_heldSize = -1;
            return ZvResult::Refused;
        }
        if (m_held)
            m_heldSize = m_batch.start + bytes;
        m_batch.records.clear();
    }
    // Only the link field is written: other programs edit the flags of the same record in place.
    while (!m_batch.links.empty()) {
        const auto& [from, link] = *m_batch.links.begin();
        if (!m_writer.writeAt(int64_t{from} + int64_t{offsetof(transport, nextlink)}, &link.to,
                              sizeof link.to))
            return ZvResult::Refused;
        m_batch.links.erase(m_batch.links.begin());
    }
    m_batch.open = false;
    return ZvResult::Done;
}

int TZVFahrt::relinktail() {
    if (openWriter(RecordFile::Access::ReadWrite) != ZvResult::Done)
        return -1;
    const int64_t size = writerSize();
    if (size < 0)
        return -1;
    const int64_t end = size / recordSize * recordSize;
    const int64_t from = std::max<int64_t>(0, end - batchRecordLimit * recordSize);
    std::vector<transport> tail(static_cast<size_t>((end - from) / recordSize));
    if (m_writer.readAt(from, tail.data(), end - from) != end - from)
        return -1;
    int changed = 0;
    const auto setLink = [&](transport& record, uint32_t to) {
        if (!m_writer.writeAt(int64_t{record.ownoffset} + int64_t{offsetof(transport, nextlink)},
                              &to, sizeof to))
            return false;
        record.nextlink = to;
        ++changed;
        return true;
    };
    for (size_t i = 0; i < tail.size(); ++i) {
        const transport& record = tail[i];
        const int64_t pos = from + static_cast<int64_t>(i) * recordSize;
        const uint32_t prev = record.prevlink;
        if (record.ownoffset != pos || prev >= record.ownoffset || prev % recordSize != 0)
            continue;
        transport outside;
        transport* previous = &outside;
        if (prev >= from)
            previous = &tail[static_cast<size_t>((prev - from) / recordSize)];
        else if (m_writer.readAt(prev, &outside, recordSize) != recordSize)
            return -1;
        // A record that links to another record on file keeps that link.
        if (previous->ownoffset != prev || previous->tan != record.tan ||
            previous->nextlink == record.ownoffset ||
            (previous->nextlink != 0 && previous->nextlink < end))
            continue;
        if (!setLink(*previous, record.ownoffset))
            return -1;
    }
    for (size_t i = 0; i < tail.size(); ++i) {
        transport& record = tail[i];
        if (record.ownoffset == from + static_cast<int64_t>(i) * recordSize &&
            record.nextlink >= end && !setLink(record, 0))
            return -1;
    }
    return changed;
}

// The latest record of the transport with a made-up TAN whose record lies at from, following the
// next links; a next link at or past the end names a record that is no longer there.
bool TZVFahrt::latestOfMadeUpTan(uint32_t from, uint32_t tan, int64_t end,
                                 transport& latest) const {
    int64_t at = from;
    // Links only lead forward, so the walk ends.
    while (at < end && linkedRecord(static_cast<uint32_t>(at), tan, latest)) {
        if (latest.nextlink == 0 || latest.nextlink >= end)
            return true;
        if (latest.nextlink <= at)
            return false;
        at = latest.nextlink;
    }
    return false;
}

ZvResult TZVFahrt::writefahrt(transport& t) {
    if (openWriter(RecordFile::Access::Create) != ZvResult::Done)
        return ZvResult::NotOpen;
    // The index describes the file it was read from: none when the history was missing at init,
    // or one that another program has since replaced.
    if (m_writer.identity() != m_indexIdentity) {
        // The offsets a batch gave belong to the file it was begun on.
        if (batchwaiting())
            return ZvResult::Refused;
        clearIndex();
        initTANindex();
    }
    // A torn record left at the end by a crash is overwritten, so that the file stays on the
    // record grid; a batch's records follow the ones it keeps already.
    const int64_t size =
        m_batch.records.empty() ? writerSize() : m_batch.start + batchrecords() * recordSize;
    if (size < 0)
        return ZvResult::Refused;
    const int64_t end = size / recordSize * recordSize;
    const bool zeroRecord = m_options.zeroRecordFirst && end == 0;
    const int64_t own = zeroRecord ? recordSize : end;
    if (own > largestOwnOffset)
        return ZvResult::Refused;

    // The caller's record changes only once it is on file.
    transport record = t;
    record.ownoffset = static_cast<uint32_t>(own);
    // The newest record of its TAN; whatever link the caller's copy carried belongs elsewhere.
    record.nextlink = 0;
    // Only TANs the plant gave go into the index, so that no transport finds a made-up one there.
    const bool plantTan = t.tan != 0 && !hasMadeUpTan(t);
    transport previous;
    bool chained = false;
    int slot = -1;
    if (t.tan == 0) {
        // A transport without a TAN: the number made for it is no other transport's.
        record.tan = madeUpTan(record.ownoffset);
    } else if (!plantTan) {
        // A record of such a transport appended again, as its confirmation is: the index does
        // not hold its TAN, the copy's own offset leads to its chain.
        chained = latestOfMadeUpTan(t.ownoffset, t.tan, own, previous);
    } else {
        slot = findSlot(record.tan);
        // The index may name a record that has since been damaged or replaced, or a record that
        // is no longer the latest of its chain; only the latest record that still carries its
        // own offset and this TAN, and whose TAN was not made up, is linked.
        chained = slot >= 0 && m_index[slot].offset < record.ownoffset &&
                  linkedRecord(m_index[slot].offset, record.tan, previous) &&
                  !hasMadeUpTan(previous) &&
                  (previous.nextlink == 0 || previous.nextlink >= record.ownoffset);
    }
    record.prevlink = chained ? previous.ownoffset : record.ownoffset;

    if (m_batch.open) {
        if (batchrecords() >= batchRecordLimit)
            return ZvResult::Refused;
        if (m_batch.records.empty())
            m_batch.start = end;
        if (zeroRecord)
            m_batch.records.push_back(transport{});
        m_batch.records.push_back(record);
        if (slot >= 0)
            m_index[slot].offset = record.ownoffset;
        else if (plantTan)
            remember(record.tan, record.ownoffset);
        if (chained) {
            if (const int64_t kept = keptIndex(previous.ownoffset); kept >= 0)
                m_batch.records[static_cast<size_t>(kept)].nextlink = record.ownoffset;
            else
                m_batch.links.insert_or_assign(previous.ownoffset,
                                               ComingLink{record.ownoffset, previous.nextlink});
        }
        t = record;
        return ZvResult::Done;
    }

    // The zero record and the first transport go in one transfer, so a failure leaves neither.
    const std::array<transport, 2> out{transport{}, record};
    const transport* first = zeroRecord ? &out[0] : &out[1];
    if (!m_writer.writeAt(end, first, zeroRecord ? 2 * recordSize : recordSize)) {
        m_writer.truncate(end);
        m_heldSize = -1;
        return ZvResult::Refused;
    }
    if (m_held)
        m_heldSize = int64_t{record.ownoffset} + recordSize;
    if (slot >= 0)
        m_index[slot].offset = record.ownoffset;
    else if (plantTan)
        remember(record.tan, record.ownoffset);
    // Only the link field is written: other programs edit the flags of the same record in place,
    // and the copy read above may already be older than their edit.
    if (chained &&
        !m_writer.writeAt(int64_t{previous.ownoffset} + int64_t{offsetof(transport, nextlink)},
                          &record.ownoffset, sizeof record.ownoffset)) {
        ++m_failedRelinks;
        qCWarning(historyCategory).noquote()
            << QStringLiteral("%1: record at %2 not linked to the next of TAN %3 at %4, %5 in all")
                   .arg(m_path)
                   .arg(previous.ownoffset)
                   .arg(record.tan)
                   .arg(record.ownoffset)
                   .arg(m_failedRelinks);
    }
    t = record;
    return ZvResult::Done;
}

ZvResult TZVFahrt::editfahrt(const transport& t) { return editfahrts({t}); }

ZvResult TZVFahrt::editfahrts(std::vector<transport> records) {
    if (openWriter(RecordFile::Access::ReadWrite) != ZvResult::Done)
        return ZvResult::NotOpen;
    const int64_t size = writerSize();
    if (size < 0)
        return ZvResult::Refused;
    // Off the record grid or past the end, the bytes would land across other records.
    for (const transport& t : records)
        if (t.ownoffset % recordSize != 0 || (t.ownoffset > size && keptIndex(t.ownoffset) < 0))
            return ZvResult::Refused;
    // By offset, the latest of several rewrites of one record only.
    std::map<uint32_t, transport> onFile;
    for (const transport& t : records) {
        if (const int64_t kept = keptIndex(t.ownoffset); kept >= 0) {
            transport& record = m_batch.records[static_cast<size_t>(kept)];
            const uint32_t prevlink = record.prevlink;
            const uint32_t nextlink = record.nextlink;
            record = t;
            record.prevlink = prevlink;
            record.nextlink = nextlink;
            continue;
        }
        transport& record = onFile.insert_or_assign(t.ownoffset, t).first->second;
        // The link to a kept record reaches the file after it.
        if (const auto link = m_batch.links.find(t.ownoffset); link != m_batch.links.end())
            record.nextlink = link->second.onFile;
    }
    std::vector<transport> run;
    for (auto at = onFile.begin(); at != onFile.end();) {
        const int64_t pos = at->first;
        run.clear();
        for (; at != onFile.end() && at->first == pos + int64_t{recordSize} * std::ssize(run); ++at)
            run.push_back(at->second);
        const int64_t bytes = std::ssize(run) * recordSize;
        if (!m_writer.writeAt(pos, run.data(), bytes)) {
            if (pos + bytes > size)
                m_writer.truncate(size);
            m_heldSize = -1;
            return ZvResult::Refused;
        }
        if (m_held)
            m_heldSize = std::max(writerSize(), pos + bytes);
    }
    return ZvResult::Done;
}

ZvResult TZVFahrt::readfahrt(transport& t, FahrtReadMode mode, HistoryOffset offset) {
    if (openfahrtdbread() != ZvResult::Done)
        return ZvResult::Refused;
    switch (mode) {
    case FahrtReadMode::First:
        m_reader.reopenIfReplaced();
        return readRecord(t, 0, mode);
    case FahrtReadMode::Previous:
        if (m_last.ownoffset < recordSize)
            return ZvResult::NoMore;
        return readRecord(t, m_last.ownoffset - recordSize, mode);
    case FahrtReadMode::AtOffset: {
        const int64_t pos = static_cast<uint32_t>(offset);
        // No record starts off the grid; the cursors stay where the last good read left them.
        if (pos % recordSize != 0)
            return ZvResult::Refused;
        if (const int64_t kept = keptIndex(pos); kept >= 0)
            return batchedRead(t, m_batch.records[static_cast<size_t>(kept)]);
        m_reader.reopenIfReplaced();
        int64_t size = readerSize();
        for (int look = 1; look < sizeLooks && pos >= size; ++look)
            size = readerSize();
        if (pos >= size) {
            // The next call opens the file afresh and sees what other programs appended.
            m_reader.close();
            if (m_options.notYetPause.count() > 0)
                std::this_thread::sleep_for(m_options.notYetPause);
            return ZvResult::NoMore;
        }
        const ZvResult result = readRecord(t, pos, mode);
        if (const std::optional<uint32_t> link = comingLink(pos); link && result == ZvResult::Done)
            t.nextlink = *link;
        return result;
    }
    case FahrtReadMode::Next:
        return readRecord(t, m_next, mode);
    case FahrtReadMode::Last: {
        if (!m_batch.records.empty())
            return batchedRead(t, m_batch.records.back());
        m_reader.reopenIfReplaced();
        const int64_t size = m_reader.size();
        if (size < recordSize)
            return ZvResult::NoMore;
        return readRecord(t, (size / recordSize - 1) * recordSize, mode);
    }
    }
    return ZvResult::Refused;
}

ZvResult TZVFahrt::batchedRead(transport& t, const transport& kept) {
    t = kept;
    m_last = kept;
    m_next = int64_t{kept.ownoffset} + recordSize;
    return ZvResult::Done;
}

ZvResult TZVFahrt::readRecord(transport& t, int64_t pos, FahrtReadMode mode) {
    const SkipReport report(m_skipped, m_path, "while reading");
    for (;;) {
        transport record;
        const int64_t got = m_reader.readAt(pos, &record, recordSize);
        if (got == 0)
            return ZvResult::NoMore;
        if (got < recordSize)
            return ZvResult::Refused;
        if (record.ownoffset == pos) {
            t = record;
            m_last = record;
            m_next = pos + recordSize;
            return ZvResult::Done;
        }
        switch (mode) {
        case FahrtReadMode::First:
        case FahrtReadMode::Next:
            if (pos + recordSize >= m_reader.size()) {
                m_next = pos;
                return ZvResult::NoMore;
            }
            ++m_skipped;
            pos += recordSize;
            break;
        case FahrtReadMode::Previous:
            ++m_skipped;
            if (pos < recordSize)
                return ZvResult::NoMore;
            pos -= recordSize;
            break;
        case FahrtReadMode::AtOffset:
        case FahrtReadMode::Last:
            m_next = pos + recordSize;
            return ZvResult::Refused;
        }
    }
}
