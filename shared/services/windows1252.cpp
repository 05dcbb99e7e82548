/*
 * Converts between Windows-1252 bytes and Unicode with one table for 0x80 to 0x9F; other bytes
 * equal their character number. Decoding indexes the table and encoding searches it, so any byte
 * string comes back unchanged after both.
 */
#include "shared/services/windows1252.h"

#include <array>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
constexpr std::array<char16_t, 32> highCharacters = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t highFirst = 0x80;
constexpr char16_t highEnd = 0xA0;
constexpr char16_t latin1End = 0x100;

// The byte of a character, or -1 when the code page has none.
int byteOf(char16_t unit) {
    // ASCII and 0xA0 to 0xFF are their own bytes. A unit from 0x80 to 0x9F has to pass the table:
    // 0x0081 is in it, 0x0080 is not and gives -1.
    if (unit < highFirst || (unit >= highEnd && unit < latin1End))
        return unit;
    for (std::size_t i = 0; i < highCharacters.size(); ++i)
        if (highCharacters[i] == unit)
            return int(highFirst + i);
    // The position gives the byte: 0x20AC at index 0 is 0x80, 0x0178 at index 31 is 0x9F.
    return -1;
}

} // namespace

namespace windows1252 {

QChar toUnicode(uint8_t byte) {
    if (byte >= highFirst && byte < highEnd)
        return QChar(highCharacters[byte - highFirst]);
    return QChar(byte);
}

QString toUnicode(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
        text.append(toUnicode(static_cast<uint8_t>(byte)));
    return text;
}

QByteArray fromUnicode(QStringView text, qsizetype* unmappable) {
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype lost = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        const int byte = byteOf(unit);
        if (byte >= 0) {
            bytes.append(char(byte));
            continue;
        }
        // Skips the second half of a pair so that it counts as one lost character; an unpaired
        // surrogate is replaced and counted by itself.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        bytes.append('?');
        ++lost;
    }
    if (unmappable)
        *unmappable = lost;
    return bytes;
}

} // namespace windows1252
