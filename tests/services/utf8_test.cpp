/*
 * Checks the two UTF-8 conversions against tables of UTF-16 units and the bytes they stand for.
 * The first table is run in both directions; the second only decodes, because its malformed bytes
 * could not come back from the encoder. The last test repeats a mixed text thousands of times and
 * also compares the bytes with Qt's own decoder.
 */
#include "shared/services/zvutf8.h"

#include <gtest/gtest.h>

namespace {

// Appending byte by byte keeps a 0x00 in the array, which a plain C string would end at.
QByteArray bytes(std::initializer_list<uint8_t> values) {
    QByteArray out;
    for (const uint8_t v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Takes raw UTF-16 units, so a case can hold U+0000 or half a surrogate pair.
QString units(std::initializer_list<char16_t> values) {
    QString out;
    for (const char16_t v : values)
        out.append(QChar(v));
    return out;
}

struct Encoding {
    const char* name;
    QString text;
    QByteArray utf8;
};

} // namespace

TEST(Utf8, EncodesAndDecodesBothWays) {
    // A pair is joined before encoding: 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600, four bytes. A lone half is encoded like any other unit, in three bytes.
    const Encoding cases[] = {
        {"ascii", QStringLiteral("A=1"), QByteArray("A=1")},
        {"two bytes", units({0x00E4}), bytes({0xC3, 0xA4})},
        {"three bytes", units({0x4E2D}), bytes({0xE4, 0xB8, 0xAD})},
        {"highest two-byte", units({0x07FF}), bytes({0xDF, 0xBF})},
        {"U+0000", units({0x0000}), bytes({0x00})},
        {"surrogate pair", units({0xD83D, 0xDE00}), bytes({0xF0, 0x9F, 0x98, 0x80})},
        {"highest code point", units({0xDBFF, 0xDFFF}), bytes({0xF4, 0x8F, 0xBF, 0xBF})},
        {"lone high surrogate", units({0xD800, u'x'}), bytes({0xED, 0xA0, 0x80, 'x'})},
        {"lone low surrogate", units({0xDC00}), bytes({0xED, 0xB0, 0x80})},
        {"format test entry", QStringLiteral("TestString-äöüß-中国"),
         QByteArray("TestString-\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F-\xE4\xB8\xAD\xE5\x9B\xBD")},
    };
    for (const Encoding& c : cases) {
        EXPECT_EQ(zvutf8::unicodetoutf8(c.text), c.utf8) << c.name;
        EXPECT_EQ(zvutf8::utf8tounicode(c.utf8), c.text) << c.name;
    }
}

struct Decoding {
    const char* name;
    QByteArray utf8;
    QString text;
};

TEST(Utf8, DecodesOlderAndMalformedInput) {
    // A sequence that cannot be decoded gives a single zero unit. 0xF8 uses up one byte, so the
    // 'A' after it survives, while 0xF4 0x90 0x80 0x80 is used up whole. For continuations only
    // the low six bits count: 0xC3 0x24 gives (3 << 6) | 0x24 = 0xE4.
    const Decoding cases[] = {
        {"stray continuation byte", bytes({0x41, 0x80, 0x42}), units({u'A', 0, u'B'})},
        {"five leading ones", bytes({0xF8, 0x41}), units({0, u'A'})},
        {"all ones", bytes({0xFF}), units({0})},
        {"surrogates one by one", bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}),
         units({0xD83D, 0xDE00})},
        {"top bits of continuations ignored", bytes({0xC3, 0x24}), units({0x00E4})},
        {"cut off at the end", bytes({0x41, 0xE4, 0xB8}), units({u'A', 0})},
        {"lead byte alone at the end", bytes({0x41, 0xC3}), units({u'A', 0})},
        {"beyond U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80, 0x41}), units({0, u'A'})},
        {"four-byte form of a small value", bytes({0xF0, 0x80, 0x81, 0x81}), units({u'A'})},
        {"empty", QByteArray(), QString()},
    };
    for (const Decoding& c : cases)
        EXPECT_EQ(zvutf8::utf8tounicode(c.utf8), c.text) << c.name;
}

TEST(Utf8, LongTextsRoundTripWhole) {
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("äb中") + QString(units({0xD83D, 0xDE00}));
    const QByteArray utf8 = zvutf8::unicodetoutf8(text);
    // Each round adds ä, b, 中 and a surrogate pair: 10 bytes, so 50000 in all.
    EXPECT_EQ(utf8.size(), 5000 * (2 + 1 + 3 + 4));
    EXPECT_EQ(zvutf8::utf8tounicode(utf8), text);
    // An error made alike in both directions would pass the round trip; Qt's decoder would show
    // it.
    EXPECT_EQ(QString::fromUtf8(utf8), text);
}
