#pragma once

#include <QHash>
#include <QString>

#include <deque>
#include <vector>

// The lines of one ini file in order, indexed so that sections and keys are found without a scan
// of the file: setup files run to hundreds of thousands of lines.
//
// A line that begins with "[" is a section line; the lines below it up to the next section line
// belong to it. A line belongs to the key that precedes its first "=". Lines are kept exactly as
// given; trimming and the other rules of the file format are the caller's.
class IniLines {
  public:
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
    // Every line in order.
    std::vector<QString> allLines() const;
    // Derives the indexes from the lines again.
    void rebuild();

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
    // One section line (none for the lines above the first section) and the lines below it.
    // Stable ids number the body lines so that a line put in front keeps the ids of the others
    // (and the key index valid): body position = id + shift.
    struct Block {
        bool hasHeader = false;
        QString header;
        std::deque<QString> body;
        QHash<QString, qint64> keys; // first body line of each key, by stable id
        qint64 shift = 0;

        int size() const { return (hasHeader ? 1 : 0) + static_cast<int>(body.size()); }
        int findKey(const QString& key, int from) const;
        void pushFront(const QString& text);
        void pushBack(const QString& text);
        void insert(int position, const QString& text);
        void set(int position, const QString& text);
        void reindex();
    };

    struct Location {
        int block;
        int offset; // 0 is the section line when the block has one
    };

    Location locate(int n) const;
    int blockStart(int block) const;
    void invalidateFrom(int block);
    void appendBlock(const QString& header);
    void replaceAll(std::vector<QString> lines);

    std::vector<Block> m_blocks;
    QHash<QString, int> m_sections; // whole section line -> first block with it
    int m_count = 0;
    // Start line of each block, valid for the first m_validStarts blocks.
    mutable std::vector<int> m_starts;
    mutable int m_validStarts = 0;
};
