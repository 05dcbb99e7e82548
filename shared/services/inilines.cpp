/*
 * Keeps the lines of an ini document as small references grouped into blocks, one block per
 * section line plus a leading block for whatever stands above the first. Edits by line number go
 * through `locate`, which turns a number into a block and an offset, while lookups by name go
 * through the section table and then the block's key index. New text is stored before its
 * reference enters a block, and compaction runs only before that, because it corrects just the
 * references it finds in blocks. Edits that move section boundaries collect all references and
 * append them again; other edits change one block and mark the start lines after it as stale.
 */
#include "shared/services/inilines.h"

#include "shared/services/zvutf8.h"

#include <QHashFunctions>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

// Cut to 32 bits to fit a `Slot`. Different texts can share a hash, so each lookup also compares
// the bytes.
uint32_t hashOf(QByteArrayView bytes) { return static_cast<uint32_t>(qHash(bytes)); }

bool isSectionLine(QByteArrayView line) { return line.startsWith('['); }

// The key a line is found under; lines without "=" have none.
std::optional<QByteArrayView> keyOf(QByteArrayView line) {
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    return line.first(equals);
}

// The size test comes first so that `line[key.size()]` exists. For key "a", "a=1" matches because
// byte 1 is "=", while "ab=1" does not. A key "a=b" matches "a=b=c", although `keyOf` puts that
// line under "a".
bool hasKey(QByteArrayView line, QByteArrayView key) {
    return line.size() > key.size() && line[key.size()] == '=' && line.startsWith(key);
}

QString decode(QByteArrayView bytes) {
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return QString::fromLatin1(bytes);
    return zvutf8::utf8tounicode(QByteArray::fromRawData(bytes.data(), bytes.size()));
}

// Appends the UTF-8 form of a text as zvutf8::unicodetoutf8 writes it; ASCII directly, as
// lookups encode their names on every call.
template <typename Bytes> void appendUtf8(Bytes& out, QStringView text) {
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        for (const QChar c : text)
            out.push_back(static_cast<char>(c.unicode()));
        return;
    }
    const QByteArray bytes = zvutf8::unicodetoutf8(text.toString());
    out.append(bytes.constData(), bytes.size());
}

// Names of sections and keys, mostly short: kept on the stack.
using Utf8Name = QVarLengthArray<char, 256>;

Utf8Name utf8Name(QStringView text) {
    Utf8Name bytes;
    appendUtf8(bytes, text);
    return bytes;
}

Utf8Name sectionLine(QStringView name) {
    Utf8Name bytes;
    bytes.push_back('[');
    appendUtf8(bytes, name);
    bytes.push_back(']');
    return bytes;
}

// The view borrows the name's bytes. A temporary name passed to it lives only until the end of the
// full expression, so the view must not be kept longer.
QByteArrayView view(const Utf8Name& bytes) { return {bytes.data(), bytes.size()}; }

// Replaced texts stay in memory until they are this many bytes and outweigh the texts in use.
constexpr size_t wasteWorthCompacting = size_t{1} << 20;

} // namespace

// Reserving first guarantees a free slot, without which the probe loop would not end. The capacity
// is a power of two, so the mask can replace a modulo.
void IniLines::SlotTable::insert(uint32_t hash, uint32_t value) {
    reserve(m_used + 1);
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i].value != freeValue)
        i = (i + 1) & mask;
    m_slots[i] = {hash, value};
    ++m_used;
}

void IniLines::SlotTable::reserve(size_t count) {
    // At most three quarters full, so that probe runs stay short.
    size_t capacity = 8;
    // Six entries fit in 8 slots (24 is not below 24); the seventh needs 28, so the capacity
    // becomes 16.
    while (capacity * 3 < count * 4)
        capacity *= 2;
    if (capacity <= m_slots.size())
        return;
    std::vector<Slot> old(capacity, Slot{0, freeValue});
    old.swap(m_slots);
    const size_t mask = capacity - 1;
    // Entries are placed again by their stored hashes, so no line text has to be read or hashed
    // again.
    for (const Slot& slot : old) {
        if (slot.value == freeValue)
            continue;
        size_t i = slot.hash & mask;
        while (m_slots[i].value != freeValue)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

void IniLines::SlotTable::clear() {
    std::vector<Slot>().swap(m_slots);
    m_used = 0;
}

void IniLines::ChunkedLines::addChunk() {
    m_chunks.push_back(std::make_unique_for_overwrite<Line[]>(chunkLines));
}

IniLines::IniLines() { clearStructure(); }

QString IniLines::at(int n) const {
    if (n < 0 || n >= m_count)
        return {};
    const Location where = locate(n);
    const Block& block = m_blocks[static_cast<size_t>(where.block)];
    if (block.hasHeader && where.offset == 0)
        return decode(text(block.header));
    return decode(text(bodyLine(block, where.offset - (block.hasHeader ? 1 : 0))));
}

void IniLines::append(const QString& text) {
    compactIfWasteful();
    appendLine(store({text}));
}

void IniLines::insert(int n, const QString& text) {
    if (n >= m_count) {
        append(text);
        return;
    }
    // A negative number means before the first line.
    n = std::max(n, 0);
    compactIfWasteful();
    const Line line = store({text});
    if (isSectionLine(this->text(line))) {
        // A new section line splits a block: rare enough to rebuild everything.
        std::vector<Line> lines = allLines();
        lines.insert(lines.begin() + n, line);
        replaceAll(lines);
        return;
    }
    const Location where = locate(n);
    Block& block = m_blocks[static_cast<size_t>(where.block)];
    // The block above exists, because block 0 has no section line. This block's own start moves
    // down by one, so it is invalidated too.
    if (block.hasHeader && where.offset == 0) {
        // Before a section line means at the end of the block above it.
        pushBack(m_blocks[static_cast<size_t>(where.block - 1)], line);
        invalidateFrom(where.block);
    } else {
        insertInBody(block, where.offset - (block.hasHeader ? 1 : 0), line);
        // The block still starts at the same line; only the blocks after it move.
        invalidateFrom(where.block + 1);
    }
    ++m_count;
}

void IniLines::set(int n, const QString& text) {
    if (n < 0 || n >= m_count)
        return;
    compactIfWasteful();
    const Line line = store({text});
    const Location where = locate(n);
    Block& block = m_blocks[static_cast<size_t>(where.block)];
    const bool replacesSectionLine = block.hasHeader && where.offset == 0;
    // Gaining or losing a section line changes which block the following lines belong to, and
    // changing its name affects the section table, so everything is derived again.
    if (replacesSectionLine || isSectionLine(this->text(line))) {
        std::vector<Line> lines = allLines();
        release(lines[static_cast<size_t>(n)]);
        lines[static_cast<size_t>(n)] = line;
        replaceAll(lines);
        return;
    }
    setInBody(block, where.offset - (block.hasHeader ? 1 : 0), line);
}

void IniLines::clear() {
    clearStructure();
    m_file.clear();
    m_fileSize = 0;
    std::string().swap(m_added);
    m_addedDead = 0;
}

// The texts stay where they are. Lines held in `front` and `back` return to `m_flat`, and key
// indexes are built again on the next lookup.
void IniLines::rebuild() { replaceAll(allLines()); }

// `m_fileSize` must stay fixed while lines exist, since it decides whether an offset points into
// the file or into `m_added`.
void IniLines::startFile(QByteArray file) {
    clear();
    m_file = std::move(file);
    m_fileSize = static_cast<uint32_t>(m_file.size());
}

void IniLines::squeeze() {
    // Only a clear excess is worth the copy.
    if (m_added.capacity() - m_added.size() > m_added.size() / 8)
        m_added.shrink_to_fit();
    if (m_blocks.capacity() - m_blocks.size() > m_blocks.size() / 8)
        m_blocks.shrink_to_fit();
}

int IniLines::findSection(const QString& name) const {
    const int block = sectionBlock(view(sectionLine(name)));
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
    const int found = findInBlock(block, view(utf8Name(key)), where.offset - headerLines);
    return found < 0 ? -1 : blockStart(where.block) + headerLines + found;
}

bool IniLines::value(const QString& section, const QString& key, QString& text) const {
    const int block = sectionBlock(view(sectionLine(section)));
    if (block < 0)
        return false;
    const Block& lines = m_blocks[static_cast<size_t>(block)];
    const Utf8Name keyBytes = utf8Name(key);
    const int found = findInBlock(lines, view(keyBytes), 0);
    if (found < 0)
        return false;
    // Skips the key and its "=". A line "a=" gives an empty text and still counts as found; when
    // nothing is found, `text` keeps its old content.
    text = decode(this->text(bodyLine(lines, found)).sliced(keyBytes.size() + 1));
    return true;
}

void IniLines::setValue(const QString& section, const QString& key, const QString& text) {
    compactIfWasteful();
    const int block = sectionBlock(view(sectionLine(section)));
    if (block < 0) {
        // The section line opens a new last block, so the entry appended next lands in that
        // section.
        appendLine(store({u"[", section, u"]"}));
        appendLine(store({key, u"=", text}));
        return;
    }
    Block& lines = m_blocks[static_cast<size_t>(block)];
    const int found = findInBlock(lines, view(utf8Name(key)), 0);
    const Line entry = store({key, u"=", text});
    if (found >= 0) {
        setInBody(lines, found, entry);
        return;
    }
    // The new line goes directly below the section line, so the block's start stays and only later
    // blocks shift.
    pushFront(lines, entry);
    ++m_count;
    invalidateFrom(block + 1);
}

IniLines::Line IniLines::store(std::initializer_list<QStringView> pieces) {
    // Pieces meet at ASCII characters, so no surrogate pair is split between two of them.
    const size_t start = m_added.size();
    for (const QStringView piece : pieces)
        appendUtf8(m_added, piece);
    // Checked before the casts below, which would otherwise wrap. The partly added text is removed
    // again, so existing references remain valid. With a file of 1000 bytes and 20 bytes already
    // added, the next text gets offset 1020.
    if (m_fileSize + m_added.size() > static_cast<size_t>(maxTextBytes)) {
        m_added.resize(start);
        throw std::length_error("An ini document holds at most 4 GiB of text.");
    }
    return {static_cast<uint32_t>(m_fileSize + start),
            static_cast<uint32_t>(m_added.size() - start)};
}

// Only added text can be reclaimed; the file's bytes are kept whole.
void IniLines::release(Line line) {
    if (line.offset >= m_fileSize)
        m_addedDead += line.size;
}

void IniLines::compactIfWasteful() {
    // Both limits must be reached: 1 MiB of waste in 3 MiB is left alone, 2 MiB in 3 MiB is
    // compacted. That keeps the copying rare in relation to the text replaced.
    if (m_addedDead < wasteWorthCompacting || m_addedDead * 2 < m_added.size())
        return;
    std::string kept;
    kept.reserve(m_added.size() - m_addedDead);
    const auto keep = [&](Line& line) {
        if (line.offset < m_fileSize)
            return;
        // The bytes are taken through the old offset, which the next statement overwrites.
        // `m_added` must stay unchanged until every block has been visited.
        const QByteArrayView bytes = text(line);
        line.offset = static_cast<uint32_t>(m_fileSize + kept.size());
        kept.append(bytes.data(), static_cast<size_t>(bytes.size()));
    };
    for (Block& block : m_blocks) {
        if (block.hasHeader)
            keep(block.header);
        for (int i = 0, size = bodySize(block); i < size; ++i)
            keep(bodyLine(block, i));
    }
    // Key indexes and the section table survive this, as they hold ids and block numbers, not
    // offsets.
    m_added.swap(kept);
    m_addedDead = 0;
}

// With two lines in `front`, three in `middle` and one in `back`, position 0 is front[1], position
// 1 is front[0], positions 2 to 4 lie in `m_flat`, and position 5 is back[0].
const IniLines::Line& IniLines::bodyLine(const Block& block, int position) const {
    auto i = static_cast<size_t>(position);
    if (i < block.front.size())
        return block.front[block.front.size() - 1 - i];
    i -= block.front.size();
    if (i < block.middle)
        return m_flat[block.first + i];
    return block.back[i - block.middle];
}

IniLines::Line& IniLines::bodyLine(Block& block, int position) {
    return const_cast<Line&>(std::as_const(*this).bodyLine(block, position));
}

// A body line added to the last block moves no other block, so no start line needs invalidating
// here.
void IniLines::appendLine(Line line) {
    if (isSectionLine(text(line)))
        appendBlock(line);
    else
        pushBack(m_blocks.back(), line);
    ++m_count;
}

void IniLines::pushFront(Block& block, Line line) {
    block.front.push_back(line);
    // The line must already be in `front`: position 0 then means this line, and the larger
    // `front.size()` keeps the older ids pointing at their lines.
    if (block.indexed)
        indexLine(block, 0, true);
}

// Once `back` holds a line, later ones must follow it there; put into the range, they would come
// before it.
void IniLines::pushBack(Block& block, Line line) {
    // The range in m_flat grows while it ends there; only one block's range can.
    if (block.back.empty() && block.first + block.middle == m_flat.size()) {
        m_flat.push_back(line);
        ++block.middle;
    } else {
        block.back.push_back(line);
    }
    if (block.indexed)
        indexLine(block, bodySize(block) - 1, false);
}

void IniLines::insertInBody(Block& block, int position, Line line) {
    const int size = bodySize(block);
    if (position <= 0) {
        pushFront(block, line);
        return;
    }
    if (position >= size) {
        pushBack(block, line);
        return;
    }
    // An insertion between two lines writes the whole body anew into `back`, at a cost that grows
    // with the block. Ids start from 0 again, so the key index is dropped. The old range in
    // `m_flat` remains unused until the structure is rebuilt.
    std::vector<Line> body;
    body.reserve(static_cast<size_t>(size) + 1);
    for (int i = 0; i < size; ++i)
        body.push_back(bodyLine(block, i));
    body.insert(body.begin() + position, line);
    block.front.clear();
    block.middle = 0;
    block.back.swap(body);
    block.indexed = false;
    block.keys.clear();
}

void IniLines::setInBody(Block& block, int position, Line line) {
    Line& current = bodyLine(block, position);
    // Compared before the old line is overwritten. With the same key, or no key in either line,
    // position and index entry stay right. Otherwise the index is dropped, since a later duplicate
    // may now be the first line of the old key.
    const bool sameKey = keyOf(text(current)) == keyOf(text(line));
    release(current);
    current = line;
    if (!sameKey) {
        block.indexed = false;
        block.keys.clear();
    }
}

void IniLines::ensureIndexed(const Block& block) const {
    if (block.indexed)
        return;
    const int size = bodySize(block);
    block.keys.clear();
    block.keys.reserve(static_cast<size_t>(size));
    // Going from top to bottom lets the first of several lines with the same key keep the entry.
    for (int i = 0; i < size; ++i)
        indexLine(block, i, false);
    block.indexed = true;
}

// Adding `front.size()` turns the stored id back into today's position; the id is read as signed
// because lines put in front have negative ones.
IniLines::Slot* IniLines::findIndexed(const Block& block, QByteArrayView key, uint32_t hash) const {
    const auto shift = static_cast<int>(block.front.size());
    return block.keys.find(hash, [&](uint32_t id) {
        return hasKey(text(bodyLine(block, static_cast<int32_t>(id) + shift)), key);
    });
}

void IniLines::indexLine(const Block& block, int position, bool first) const {
    const auto key = keyOf(text(bodyLine(block, position)));
    if (!key)
        return;
    const uint32_t hash = hashOf(*key);
    // Lines indexed at positions 0, 1, 2 with an empty `front` get ids 0, 1, 2. A line then put in
    // front gets 0 - 1 = -1, and id 2 now means position 3.
    const auto id = static_cast<uint32_t>(position - static_cast<int>(block.front.size()));
    if (Slot* slot = findIndexed(block, *key, hash)) {
        if (first)
            slot->value = id;
        return;
    }
    block.keys.insert(hash, id);
}

int IniLines::findInBlock(const Block& block, QByteArrayView key, int from) const {
    // A key with "=" in it can match a line under a shorter key, which the index cannot tell.
    if (!key.contains('=')) {
        ensureIndexed(block);
        const Slot* slot = findIndexed(block, key, hashOf(key));
        if (!slot)
            return -1;
        const int first = static_cast<int32_t>(slot->value) + static_cast<int>(block.front.size());
        if (first >= from)
            return first;
    }
    // Reached for a key with "=" or when the indexed line lies before `from`. In "a=1", "b=2",
    // "a=3" with `from` 1, the index gives position 0 for "a" and the scan finds position 2.
    for (int i = std::max(from, 0), size = bodySize(block); i < size; ++i) {
        if (hasKey(text(bodyLine(block, i)), key))
            return i;
    }
    return -1;
}

// The whole line is compared byte by byte, so case matters and "[a] " is not "[a]".
int IniLines::sectionBlock(QByteArrayView sectionLine) const {
    const Slot* slot = m_sections.find(hashOf(sectionLine), [&](uint32_t block) {
        return text(m_blocks[block].header) == sectionLine;
    });
    return slot ? static_cast<int>(slot->value) : -1;
}

IniLines::Location IniLines::locate(int n) const {
    blockStart(static_cast<int>(m_blocks.size()) - 1);
    // The last block starting at or before n; only the first block can be empty.
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), n);
    const auto block = static_cast<int>(after - m_starts.begin()) - 1;
    return {block, n - m_starts[static_cast<size_t>(block)]};
}

// Starts are running sums, computed only as far as asked. With two valid starts, asking for block
// 4 computes those of blocks 2, 3 and 4 and leaves five valid.
int IniLines::blockStart(int block) const {
    if (m_starts.size() != m_blocks.size())
        m_starts.resize(m_blocks.size());
    if (m_validStarts == 0) {
        m_starts[0] = 0;
        m_validStarts = 1;
    }
    for (; m_validStarts <= block; ++m_validStarts) {
        const auto previous = static_cast<size_t>(m_validStarts - 1);
        m_starts[previous + 1] = m_starts[previous] + blockSize(m_blocks[previous]);
    }
    return m_starts[static_cast<size_t>(block)];
}

// Taking the minimum keeps an earlier, lower mark, so stale starts never become valid again by a
// later edit further down.
void IniLines::invalidateFrom(int block) { m_validStarts = std::min(m_validStarts, block); }

void IniLines::appendBlock(Line header) {
    Block block;
    block.hasHeader = true;
    block.header = header;
    // An empty range at the end of `m_flat`, so the lines that follow can extend it.
    block.first = static_cast<uint32_t>(m_flat.size());
    m_blocks.push_back(std::move(block));
    const auto index = static_cast<uint32_t>(m_blocks.size() - 1);
    const QByteArrayView bytes = text(header);
    const uint32_t hash = hashOf(bytes);
    // A repeated section line gets its own block but no entry, so lookups keep finding the first
    // one.
    if (!m_sections.find(hash, [&](uint32_t b) { return text(m_blocks[b].header) == bytes; }))
        m_sections.insert(hash, index);
    invalidateFrom(static_cast<int>(index));
}

std::vector<IniLines::Line> IniLines::allLines() const {
    std::vector<Line> lines;
    lines.reserve(static_cast<size_t>(m_count));
    for (const Block& block : m_blocks) {
        if (block.hasHeader)
            lines.push_back(block.header);
        for (int i = 0, size = bodySize(block); i < size; ++i)
            lines.push_back(bodyLine(block, i));
    }
    return lines;
}

// `lines` must be a separate copy, as the structure is emptied first. No text is stored or
// compacted in between, so the references stay valid.
void IniLines::replaceAll(const std::vector<Line>& lines) {
    clearStructure();
    for (const Line line : lines)
        appendLine(line);
}

// Leaves the texts alone. The block without a section line is put back at once, because appending
// relies on `m_blocks.back()` and `blockStart` on a first block.
void IniLines::clearStructure() {
    m_blocks.clear();
    m_blocks.emplace_back();
    m_flat.clear();
    m_sections.clear();
    m_count = 0;
    m_starts.clear();
    m_validStarts = 0;
}
