#include "shared/services/inilines.h"

#include <algorithm>
#include <optional>

namespace {

bool isSectionLine(const QString& text) { return text.startsWith(u'['); }

// The key a line is found under; lines without "=" have none.
std::optional<QString> keyOf(const QString& text) {
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    return text.left(equals);
}

QString sectionLine(const QString& name) { return u'[' + name + u']'; }

} // namespace

int IniLines::Block::findKey(const QString& key, int from) const {
    // A key with "=" in it can match a line under a shorter key, which the index cannot tell.
    if (!key.contains(u'=')) {
        const auto found = keys.constFind(key);
        if (found == keys.cend())
            return -1;
        const auto first = static_cast<int>(found.value() + shift);
        if (first >= from)
            return first;
    }
    const QString prefix = key + u'=';
    const auto size = static_cast<int>(body.size());
    for (int i = std::max(from, 0); i < size; ++i) {
        if (body[static_cast<size_t>(i)].startsWith(prefix))
            return i;
    }
    return -1;
}

void IniLines::Block::pushFront(const QString& text) {
    body.push_front(text);
    ++shift;
    if (const auto key = keyOf(text))
        keys.insert(*key, -shift);
}

void IniLines::Block::pushBack(const QString& text) {
    body.push_back(text);
    const auto key = keyOf(text);
    if (key && !keys.contains(*key))
        keys.insert(*key, static_cast<qint64>(body.size()) - 1 - shift);
}

void IniLines::Block::insert(int position, const QString& text) {
    if (position <= 0) {
        pushFront(text);
    } else if (position >= static_cast<int>(body.size())) {
        pushBack(text);
    } else {
        body.insert(body.begin() + position, text);
        reindex();
    }
}

void IniLines::Block::set(int position, const QString& text) {
    QString& line = body[static_cast<size_t>(position)];
    const bool sameKey = keyOf(line) == keyOf(text);
    line = text;
    if (!sameKey)
        reindex();
}

void IniLines::Block::reindex() {
    keys.clear();
    shift = 0;
    // Backwards, so that the first line of a key is the one that stays in the index.
    for (auto i = static_cast<qint64>(body.size()) - 1; i >= 0; --i) {
        if (const auto key = keyOf(body[static_cast<size_t>(i)]))
            keys.insert(*key, i);
    }
}

IniLines::IniLines() { m_blocks.emplace_back(); }

QString IniLines::at(int n) const {
    if (n < 0 || n >= m_count)
        return {};
    const Location where = locate(n);
    const Block& block = m_blocks[static_cast<size_t>(where.block)];
    if (block.hasHeader && where.offset == 0)
        return block.header;
    return block.body[static_cast<size_t>(where.offset - (block.hasHeader ? 1 : 0))];
}

void IniLines::append(const QString& text) {
    if (isSectionLine(text))
        appendBlock(text);
    else
        m_blocks.back().pushBack(text);
    ++m_count;
}

void IniLines::insert(int n, const QString& text) {
    if (n >= m_count) {
        append(text);
        return;
    }
    n = std::max(n, 0);
    if (isSectionLine(text)) {
        // A new section line splits a block: rare enough to rebuild everything.
        std::vector<QString> lines = allLines();
        lines.insert(lines.begin() + n, text);
        replaceAll(std::move(lines));
        return;
    }
    const Location where = locate(n);
    Block& block = m_blocks[static_cast<size_t>(where.block)];
    if (block.hasHeader && where.offset == 0) {
        // Before a section line means at the end of the block above it.
        m_blocks[static_cast<size_t>(where.block - 1)].pushBack(text);
        invalidateFrom(where.block);
    } else {
        block.insert(where.offset - (block.hasHeader ? 1 : 0), text);
        invalidateFrom(where.block + 1);
    }
    ++m_count;
}

void IniLines::set(int n, const QString& text) {
    if (n < 0 || n >= m_count)
        return;
    const Location where = locate(n);
    Block& block = m_blocks[static_cast<size_t>(where.block)];
    const bool replacesSectionLine = block.hasHeader && where.offset == 0;
    if (replacesSectionLine || isSectionLine(text)) {
        std::vector<QString> lines = allLines();
        lines[static_cast<size_t>(n)] = text;
        replaceAll(std::move(lines));
        return;
    }
    block.set(where.offset - (block.hasHeader ? 1 : 0), text);
}

void IniLines::clear() {
    m_blocks.clear();
    m_blocks.emplace_back();
    m_sections.clear();
    m_count = 0;
    m_starts.clear();
    m_validStarts = 0;
}

void IniLines::rebuild() { replaceAll(allLines()); }

int IniLines::findSection(const QString& name) const {
    const int block = m_sections.value(sectionLine(name), -1);
    return block < 0 ? -1 : blockStart(block);
}

int IniLines::findKey(const QString& key, int first) const {
    first = std::max(first, 0);
    if (first >= m_count)
        return -1;
    const Location where = locate(first);
    const Block& block = m_blocks[static_cast<size_t>(where.block)];
    if (block.hasHeader && where.offset == 0)
        return -1;
    const int headerLines = block.hasHeader ? 1 : 0;
    const int found = block.findKey(key, where.offset - headerLines);
    return found < 0 ? -1 : blockStart(where.block) + headerLines + found;
}

bool IniLines::value(const QString& section, const QString& key, QString& text) const {
    const int block = m_sections.value(sectionLine(section), -1);
    if (block < 0)
        return false;
    const Block& lines = m_blocks[static_cast<size_t>(block)];
    const int found = lines.findKey(key, 0);
    if (found < 0)
        return false;
    text = lines.body[static_cast<size_t>(found)].mid(key.size() + 1);
    return true;
}

void IniLines::setValue(const QString& section, const QString& key, const QString& text) {
    const QString entry = key + u'=' + text;
    const int block = m_sections.value(sectionLine(section), -1);
    if (block < 0) {
        append(sectionLine(section));
        append(entry);
        return;
    }
    Block& lines = m_blocks[static_cast<size_t>(block)];
    const int found = lines.findKey(key, 0);
    if (found >= 0) {
        lines.set(found, entry);
        return;
    }
    lines.pushFront(entry);
    ++m_count;
    invalidateFrom(block + 1);
}

IniLines::Location IniLines::locate(int n) const {
    blockStart(static_cast<int>(m_blocks.size()) - 1);
    // The last block starting at or before n; only the first block can be empty.
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), n);
    const auto block = static_cast<int>(after - m_starts.begin()) - 1;
    return {block, n - m_starts[static_cast<size_t>(block)]};
}

int IniLines::blockStart(int block) const {
    if (m_starts.size() != m_blocks.size())
        m_starts.resize(m_blocks.size());
    if (m_validStarts == 0) {
        m_starts[0] = 0;
        m_validStarts = 1;
    }
    for (; m_validStarts <= block; ++m_validStarts) {
        const auto previous = static_cast<size_t>(m_validStarts - 1);
        m_starts[previous + 1] = m_starts[previous] + m_blocks[previous].size();
    }
    return m_starts[static_cast<size_t>(block)];
}

void IniLines::invalidateFrom(int block) { m_validStarts = std::min(m_validStarts, block); }

void IniLines::appendBlock(const QString& header) {
    Block block;
    block.hasHeader = true;
    block.header = header;
    m_blocks.push_back(std::move(block));
    const auto index = static_cast<int>(m_blocks.size()) - 1;
    if (!m_sections.contains(header))
        m_sections.insert(header, index);
    invalidateFrom(index);
}

std::vector<QString> IniLines::allLines() const {
    std::vector<QString> lines;
    lines.reserve(static_cast<size_t>(m_count));
    for (const Block& block : m_blocks) {
        if (block.hasHeader)
            lines.push_back(block.header);
        lines.insert(lines.end(), block.body.begin(), block.body.end());
    }
    return lines;
}

void IniLines::replaceAll(std::vector<QString> lines) {
    clear();
    for (const QString& line : lines)
        append(line);
}
