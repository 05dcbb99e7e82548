/*
 * Converts between UTF-16 text and UTF-8 bytes without any table or codec. Encoding walks the
 * UTF-16 units, joins surrogate pairs and hands each value to one byte writer; decoding sizes each
 * sequence by its first byte and rebuilds the units. No state is kept between calls.
 */
#include "shared/services/zvutf8.h"

#include <cstdint>

namespace zvutf8 {

namespace {

constexpr char16_t undecodable = 0;

// Picks the shortest form by value: U+20AC lies below 0x10000 and becomes E2 82 AC.
void appendSequence(QByteArray& out, char32_t value) {
    if (value < 0x80) {
        out.append(static_cast<char>(value));
    } else if (value < 0x800) {
        out.append(static_cast<char>(0xC0 | (value >> 6)));
        out.append(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value < 0x10000) {
        out.append(static_cast<char>(0xE0 | (value >> 12)));
        out.append(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (value >> 18)));
        out.append(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (value & 0x3F)));
    }
}

int leadingOnes(uint8_t byte) {
    int count = 0;
    for (uint8_t mask = 0x80; mask != 0 && (byte & mask) != 0; mask >>= 1)
        ++count;
    return count;
}

} // namespace

QByteArray unicodetoutf8(const QString& text) {
    QByteArray out;
    // Three bytes per unit is the upper bound: a pair takes four for its two units.
    out.reserve(text.size() * 3);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            appendSequence(out, QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()));
            ++i;
        } else {
            // A lone surrogate lands here and, being 0xD800 or above, takes the three-byte branch.
            appendSequence(out, unit);
        }
    }
    return out;
}

QString utf8tounicode(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const auto lead = static_cast<uint8_t>(bytes[i]);
        const int length = leadingOnes(lead);
        if (length == 0) {
            out.append(QChar(lead));
            ++i;
            continue;
        }
        // Only this byte is skipped, so decoding resumes at the very next one.
        if (length == 1 || length > 4) {
            out.append(QChar(undecodable));
            ++i;
            continue;
        }
        if (i + length > size) {
            out.append(QChar(undecodable));
            break;
        }
        // The shift leaves just the payload bits of the first byte: length 3 gives mask 0x0F, so
        // 0xE2 contributes 2.
        char32_t value = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            value = (value << 6) | (static_cast<uint8_t>(bytes[i + k]) & 0x3F);
        i += length;
        if (value < 0x10000) {
            out.append(QChar(static_cast<char16_t>(value)));
        } else if (value <= 0x10FFFF) {
            out.append(QChar(QChar::highSurrogate(value)));
            out.append(QChar(QChar::lowSurrogate(value)));
        } else {
            out.append(QChar(undecodable));
        }
    }
    return out;
}

} // namespace zvutf8
