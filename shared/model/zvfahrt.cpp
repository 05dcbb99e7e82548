#include "shared/model/zvfahrt.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

namespace {

constexpr int64_t recordSize = sizeof(transport);
// Looks at the size this often before telling a caller that an offset is not written yet.
constexpr int sizeLooks = 7;
constexpr std::chrono::milliseconds notYetPause{50};
// Own offsets are 32-bit; the file must not grow past what they can name.
constexpr int64_t largestOwnOffset = std::numeric_limits<uint32_t>::max() - recordSize + 1;

} // namespace

void TZVFahrt::init(const QString& path) {
    if (path == m_path)
        return;
    // Handles of the previous file must not serve the new one.
    shutdown();
    m_path = path;
    m_next = 0;
    m_last = transport{};
    clearIndex();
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
    if (m_writer.isOpen()) {
        const RecordFile::Follow follow = m_writer.reopenIfReplaced();
        if (follow == RecordFile::Follow::Same)
            return ZvResult::Done;
        // Another file carries the name now (or none does); the index describes the old one.
        m_indexStale = true;
        if (follow == RecordFile::Follow::Reopened)
            return ZvResult::Done;
    }
    return m_writer.open(m_path, access) ? ZvResult::Done : ZvResult::NotOpen;
}

void TZVFahrt::clearIndex() {
    m_index.fill(TanSlot{});
    m_cursor = 0;
}

int TZVFahrt::findSlot(uint32_t tan) const {
    for (int i = 0; i < tanIndexSize; ++i)
        if (m_index[i].used && m_index[i].tan == tan)
            return i;
    return -1;
}

void TZVFahrt::remember(uint32_t tan, uint32_t offset) {
    m_index[m_cursor] = TanSlot{tan, offset, true};
    m_cursor = (m_cursor + 1) % tanIndexSize;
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

ZvResult TZVFahrt::initTANindex() {
    transport record;
    ZvResult result = readfahrt(record, FahrtReadMode::First);
    while (result == ZvResult::Done) {
        searchTANindex(Tan{record.tan}, HistoryOffset{record.ownoffset});
        result = readfahrt(record, FahrtReadMode::Next);
    }
    return result;
}

bool TZVFahrt::linkedRecord(uint32_t offset, uint32_t tan, transport& record) const {
    return offset % recordSize == 0 && m_writer.readAt(offset, &record, recordSize) == recordSize &&
           record.ownoffset == offset && record.tan == tan;
}

ZvResult TZVFahrt::writefahrt(transport& t) {
    if (openWriter(RecordFile::Access::Create) != ZvResult::Done)
        return ZvResult::NotOpen;
    if (m_indexStale) {
        m_indexStale = false;
        clearIndex();
        initTANindex();
    }
    const int64_t size = m_writer.size();
    if (size < 0)
        return ZvResult::Refused;
    // A torn record left at the end by a crash is overwritten, so that the file stays on the
    // record grid.
    const int64_t own = size / recordSize * recordSize;
    if (own > largestOwnOffset)
        return ZvResult::Refused;

    t.ownoffset = static_cast<uint32_t>(own);
    if (t.tan == 0)
        t.tan = t.ownoffset & transportOffsetTanMask;
    const int slot = t.tan == 0 ? -1 : findSlot(t.tan);
    // The index may name a record that has since been damaged or replaced; only a record that
    // still carries its own offset and this TAN is linked and rewritten.
    transport previous;
    const bool chained = slot >= 0 && m_index[slot].offset < t.ownoffset &&
                         linkedRecord(m_index[slot].offset, t.tan, previous);
    t.prevlink = chained ? previous.ownoffset : t.ownoffset;

    if (!m_writer.writeAt(own, &t, recordSize)) {
        m_writer.truncate(own);
        return ZvResult::Refused;
    }
    if (slot >= 0)
        m_index[slot].offset = t.ownoffset;
    else if (t.tan != 0)
        remember(t.tan, t.ownoffset);
    if (chained) {
        previous.nextlink = t.ownoffset;
        m_writer.writeAt(previous.ownoffset, &previous, recordSize);
    }
    return ZvResult::Done;
}

ZvResult TZVFahrt::editfahrt(const transport& t) {
    if (openWriter(RecordFile::Access::ReadWrite) != ZvResult::Done)
        return ZvResult::NotOpen;
    const int64_t pos = t.ownoffset;
    const int64_t size = m_writer.size();
    // Off the record grid or past the end, the bytes would land across other records.
    if (pos % recordSize != 0 || size < 0 || pos > size)
        return ZvResult::Refused;
    if (!m_writer.writeAt(pos, &t, recordSize)) {
        if (pos == size)
            m_writer.truncate(size);
        return ZvResult::Refused;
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
        m_reader.reopenIfReplaced();
        const int64_t pos = static_cast<uint32_t>(offset);
        int64_t size = m_reader.size();
        for (int look = 1; look < sizeLooks && pos >= size; ++look)
            size = m_reader.size();
        if (pos >= size) {
            // The next call opens the file afresh and sees what other programs appended.
            m_reader.close();
            std::this_thread::sleep_for(notYetPause);
            return ZvResult::NoMore;
        }
        return readRecord(t, pos, mode);
    }
    case FahrtReadMode::Next:
        return readRecord(t, m_next, mode);
    case FahrtReadMode::Last: {
        m_reader.reopenIfReplaced();
        const int64_t size = m_reader.size();
        if (size < recordSize)
            return ZvResult::NoMore;
        return readRecord(t, (size / recordSize - 1) * recordSize, mode);
    }
    }
    return ZvResult::Refused;
}

ZvResult TZVFahrt::readRecord(transport& t, int64_t pos, FahrtReadMode mode) {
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
