/*
 * Loads a glyph file into two arrays indexed by UTF-16 code unit, one of widths and one of pixel
 * rows. loadGlyphFile reads in 64 KiB chunks, splits off complete lines and hands them to
 * parseLine, giving up at the first line that is refused. While it runs, progress goes out and the
 * stop request comes in through the atomics of GlyphLoadProgress.
 */
#include "apps/tools/languagetool/glyphtable.h"

#include "shared/model/hexdigit.h"

#include <QFile>

#include <algorithm>
#include <optional>

namespace {

constexpr qsizetype codeDigits = 4;
constexpr qsizetype colonPlace = 4;
constexpr qsizetype narrowPatternDigits = 32;
constexpr uint8_t narrowWidth = 8;
constexpr uint8_t wideWidth = 16;
constexpr char16_t invalidCode = 0xFFFF;
constexpr qint64 readChunk = 1 << 16;

// The value of hex digits; nothing when one of them is not a hex digit.
std::optional<uint32_t> hexValue(QByteArrayView digits) {
    if (digits.isEmpty())
        return std::nullopt;
    // The callers pass at most four digits, so the value fits 16 bits.
    uint32_t value = 0;
    for (const char c : digits) {
        const int digit = hexDigitValue(uint8_t(c));
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + uint32_t(digit);
    }
    return value;
}

} // namespace

// With 65536 slots, width() and rows() need no bounds check: a char16_t cannot exceed the last
// index.
GlyphTable::GlyphTable() : m_widths(0x10000, 0), m_rows(0x10000, Rows{}) {}

bool GlyphTable::parseLine(QByteArrayView line) {
    if (line.size() <= colonPlace || line[colonPlace] != ':')
        return false;
    const char16_t code = char16_t(hexValue(line.first(codeDigits)).value_or(invalidCode));
    const QByteArrayView pattern = line.sliced(colonPlace + 1);
    // 32 digits give 2 per row, 64 give 4; row 5 of a wide glyph then starts at digit 20.
    const uint8_t width = pattern.size() <= narrowPatternDigits ? narrowWidth : wideWidth;
    const qsizetype digitsPerRow = width / 4;

    Rows rows{};
    for (int row = 0; row < glyphHeight; ++row) {
        const qsizetype start = row * digitsPerRow;
        if (start >= pattern.size())
            break;
        rows[std::size_t(row)] =
            uint16_t(hexValue(pattern.sliced(start, std::min(digitsPerRow, pattern.size() - start)))
                         .value_or(0));
    }
    m_widths[code] = width;
    m_rows[code] = rows;
    return true;
}

QString glyphLoadMessage(GlyphLoadResult result) {
    switch (result) {
    case GlyphLoadResult::Done:
        return {};
    case GlyphLoadResult::NotAvailable:
        return QStringLiteral("No font-file available!");
    case GlyphLoadResult::DecodeProblem:
        return QStringLiteral("Dekodierungsproblem");
    }
    return {};
}

GlyphLoadResult loadGlyphFile(const QString& path, GlyphTable& table, GlyphLoadProgress* progress) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return GlyphLoadResult::NotAvailable;
    if (progress)
        progress->total = file.size();

    auto parse = [&table](QByteArray line) {
        if (line.endsWith('\r'))
            line.chop(1);
        return table.parseLine(line);
    };
    QByteArray pending;
    qint64 consumed = 0; // bytes before `pending`
    while (!(progress && progress->stop)) {
        const QByteArray chunk = file.read(readChunk);
        if (chunk.isEmpty())
            break;
        pending += chunk;
        qsizetype start = 0;
        for (qsizetype end = pending.indexOf('\n'); end >= 0;
             start = end + 1, end = pending.indexOf('\n', start)) {
            if (!parse(pending.sliced(start, end - start)))
                return GlyphLoadResult::DecodeProblem;
            // With 100 bytes consumed and the line feed at place 20 of `pending`, done becomes
            // 121.
            if (progress)
                progress->done = consumed + end + 1;
        }
        // The unfinished rest moves to the front and is completed by the next chunk; `consumed`
        // grows by what is removed, so file positions stay right.
        consumed += start;
        pending.remove(0, start);
    }
    // After a stop the rest may be half a line, so it is not parsed.
    if (!(progress && progress->stop) && !pending.isEmpty() && !parse(pending))
        return GlyphLoadResult::DecodeProblem;
    if (progress)
        progress->done = progress->total.load();
    return GlyphLoadResult::Done;
}
