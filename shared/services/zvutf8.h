#pragma once

#include <QByteArray>
#include <QString>

// The UTF-8 form of every text the suite keeps in ini files. Both directions take texts of any
// length and never look past the end of their input.
namespace zvutf8 {

// A surrogate pair becomes one 4-byte sequence; a lone surrogate is kept as its own 3-byte
// sequence, so that any UTF-16 text comes back unchanged from utf8tounicode.
QByteArray unicodetoutf8(const QString& text);

// Sequences are sized by the leading one bits of their first byte, and the following bytes give
// their low 6 bits whatever their top bits are. A stray continuation byte, a first byte with five
// or more leading ones, a sequence cut off by the end of the input and a 4-byte value beyond
// U+10FFFF each give U+0000. Surrogates written one by one as 3-byte sequences (older files) come
// back as the same UTF-16 units, so they read like a proper 4-byte sequence.
QString utf8tounicode(const QByteArray& bytes);

} // namespace zvutf8
