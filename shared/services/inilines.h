#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The lines of one ini file in order, indexed so that sections and keys are found without a scan
// of the file: setup files run to hundreds of thousands of lines.
//
// A line that begins with "[" is a section line; the lines below it up to the next section line
// belong to it. A line belongs to the key that precedes its first "=". Lines are kept exactly as
// given; trimming and the other rules of the file format are the caller's.
//
// Lines are held as their UTF-8 form (zvutf8::unicodetoutf8) and become texts only when asked
// for, so a loaded file costs little more than its bytes: the lines of a file stay in the bytes
// read from disk, and the document keeps one small reference per line. Sections are indexed when
// they arrive, the keys of a section on the first lookup in it.
class IniLines {
  public:
    // Line references address this much text at most: a larger file cannot be loaded, and text
    // added beyond it throws std::length_error.
    static constexpr qsizetype maxTextBytes = UINT32_MAX;

    IniLines();

    int count() const { return m_count; }
    // The empty text beyond the last line.
    QString at(int n) const;

    void append(const QString& text);
    // Before line n; at or beyond the end like append.
    void insert(int n, const QString& text);
    // Nothing happens beyond the last line.
    void set(int n, const QString& text);
    void clear();
    // Derives the indexes from the lines again.
    void rebuild();

    // Starts over on the bytes of a file; appendFromFile then takes lines from them without a
    // copy. The file must not be larger than maxTextBytes.
    void startFile(QByteArray file);
    // Bytes [offset, offset + size) of that file as the next line. They must be the line's text
    // in the UTF-8 form above (well-formed, shortest sequences, no surrogates) for lines to be
    // compared by their bytes.
    void appendFromFile(qsizetype offset, qsizetype size) {
        const Line line{static_cast<uint32_t>(offset), static_cast<uint32_t>(size)};
        Block& last = m_blocks.back();
        // Most lines of a file go to the end of the range of the last section.
        if ((size == 0 || m_file.at(offset) != '[') && !last.indexed && last.back.empty() &&
            last.first + last.middle == m_flat.size()) {
            m_flat.push_back(line);
            ++last.middle;
            ++m_count;
            return;
        }
        appendLine(line);
    }
    // Gives back the room that growing left beyond the lines, once they are loaded.
    void squeeze();

    // Every line in order, in its UTF-8 form.
    template <typename Visit> void forEachUtf8(Visit&& visit) const {
        for (const Block& block : m_blocks) {
            if (block.hasHeader)
                visit(text(block.header));
            for (int i = 0, size = bodySize(block); i < size; ++i)
                visit(text(bodyLine(block, i)));
        }
    }

    // The first line that equals "[" + name + "]", or -1.
    int findSection(const QString& name) const;
    // From line `first` on, the first line that begins with key + "=", or -1; a section line ends
    // the search, also when it is line `first` itself.
    int findKey(const QString& key, int first) const;

    // The text behind key + "=" in the first section called `section`.
    bool value(const QString& section, const QString& key, QString& text) const;
    // Replaces the key's line in the first section called `section`, or inserts it directly
    // below the section line, or appends the section with it at the end. The key must not
    // contain "=" nor begin with "[", so that the line is found again under it.
    void setValue(const QString& section, const QString& key, const QString& text);

  private:
    // A line's UTF-8 text: offsets below the file's size lie in the file, the others in m_added.
    struct Line {
        uint32_t offset;
        uint32_t size;
    };

    // Lines in chunks of a fixed size: growing never moves the lines already there, and the
    // room beyond the last line is less than one chunk.
    class ChunkedLines {
      public:
        size_t size() const { return m_size; }
        const Line& operator[](size_t i) const { return m_chunks[i / chunkLines][i % chunkLines]; }
        Line& operator[](size_t i) { return m_chunks[i / chunkLines][i % chunkLines]; }
        void push_back(Line line) {
            if (m_size % chunkLines == 0)
                addChunk();
            (*this)[m_size++] = line;
        }
        void clear() {
            m_chunks.clear();
            m_size = 0;
        }

      private:
        static constexpr size_t chunkLines = 1024;
        void addChunk();
        std::vector<std::unique_ptr<Line[]>> m_chunks;
        size_t m_size = 0;
    };

    // Open addressing with linear probing over the stored hashes; `value` is a section's block,
    // or the stable id of a key's first line.
    struct Slot {
        uint32_t hash;
        uint32_t value;
    };
    class SlotTable {
      public:
        // No block number nor stable id: there are fewer than 2^31 lines.
        static constexpr uint32_t freeValue = 0x80000000u;

        template <typename Match> const Slot* find(uint32_t hash, Match&& match) const {
            if (m_slots.empty())
                return nullptr;
            const size_t mask = m_slots.size() - 1;
            for (size_t i = hash & mask;; i = (i + 1) & mask) {
                const Slot& slot = m_slots[i];
                if (slot.value == freeValue)
                    return nullptr;
                if (slot.hash == hash && match(slot.value))
                    return &slot;
            }
        }
        template <typename Match> Slot* find(uint32_t hash, Match&& match) {
            return const_cast<Slot*>(std::as_const(*this).find(hash, match));
        }
        // The value must not be in the table yet.
        void insert(uint32_t hash, uint32_t value);
        void reserve(size_t count);
        void clear();

      private:
        std::vector<Slot> m_slots;
        size_t m_used = 0;
    };

    // One section line (none for the lines above the first section) and the lines below it.
    // The body is three runs: lines put in front (latest last), a range of m_flat, and lines put
    // behind once the range cannot grow. Stable ids number the body lines so that a line put in
    // front keeps the ids of the others (and the key index valid): position = id + front.size().
    struct Block {
        Line header{};
        bool hasHeader = false;
        uint32_t first = 0; // the range in m_flat
        uint32_t middle = 0;
        std::vector<Line> front;
        std::vector<Line> back;
        // Built on the first lookup in the block, also a const one.
        mutable bool indexed = false; // keys holds every key of the body
        mutable SlotTable keys;       // first body line of each key, by stable id
    };

    struct Location {
        int block;
        int offset; // 0 is the section line when the block has one
    };

    QByteArrayView text(Line line) const {
        const char* base = line.offset < m_fileSize ? m_file.constData() + line.offset
                                                    : m_added.data() + (line.offset - m_fileSize);
        return {base, static_cast<qsizetype>(line.size)};
    }
    // The UTF-8 form of the pieces, one after the other, as a new line's text.
    Line store(std::initializer_list<QStringView> pieces);
    // Counts a replaced text as waste.
    void release(Line line);
    // Copies the texts in use to a new buffer once the waste outweighs them.
    void compactIfWasteful();

    static int bodySize(const Block& block) {
        return static_cast<int>(block.front.size() + block.middle + block.back.size());
    }
    static int blockSize(const Block& block) { return (block.hasHeader ? 1 : 0) + bodySize(block); }
    const Line& bodyLine(const Block& block, int position) const;
    Line& bodyLine(Block& block, int position);
    void appendLine(Line line);
    void pushFront(Block& block, Line line);
    void pushBack(Block& block, Line line);
    void insertInBody(Block& block, int position, Line line);
    void setInBody(Block& block, int position, Line line);

    // The key index of a block, built on first use.
    void ensureIndexed(const Block& block) const;
    Slot* findIndexed(const Block& block, QByteArrayView key, uint32_t hash) const;
    // Enters the key of a body line. A line put in front (`first`) answers for its key from then
    // on; any other line only when the key is new to the block.
    void indexLine(const Block& block, int position, bool first) const;
    // Body position of the first line from `from` on that begins with key + "=", or -1.
    int findInBlock(const Block& block, QByteArrayView key, int from) const;

    int sectionBlock(QByteArrayView sectionLine) const;
    Location locate(int n) const;
    int blockStart(int block) const;
    void invalidateFrom(int block);
    void appendBlock(Line header);
    std::vector<Line> allLines() const;
    void replaceAll(const std::vector<Line>& lines);
    void clearStructure();

    QByteArray m_file;
    uint32_t m_fileSize = 0;
    std::string m_added;    // texts given after loading, back to back
    size_t m_addedDead = 0; // bytes of m_added that no line uses any more
    ChunkedLines m_flat;
    std::vector<Block> m_blocks;
    SlotTable m_sections; // whole section line -> first block with it
    int m_count = 0;
    // Start line of each block, valid for the first m_validStarts blocks.
    mutable std::vector<int> m_starts;
    mutable int m_validStarts = 0;
};
