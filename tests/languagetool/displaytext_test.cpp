/*
 * Checks how a text becomes display bytes: displayCodes resolves backslash escapes, puts code 8
 * before characters that take no width, encodes as UTF-8 and cuts the result at displayCodeLimit.
 * overlayMarked is checked alone for the same code 8, with the text otherwise left as it was.
 */
#include "apps/tools/languagetool/displaytext.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Qt::StringLiterals;

// The cast keeps bytes above 127 positive where char is signed: 0xC3 compares as 195 and not as
// -61.
std::vector<int> bytesOf(const QByteArray& bytes) {
    std::vector<int> values;
    for (const char byte : bytes)
        values.push_back(uint8_t(byte));
    return values;
}

// A doubled backslash in a literal is one backslash in text, so "line feed" passes four characters
// and expects three bytes.
struct CodesCase {
    const char* what;
    QString text;
    std::vector<int> bytes;
};

TEST(DisplayCodes, EscapesMarksAndUtf8) {
    const CodesCase cases[] = {
        {"plain", u"Hello"_s, {72, 101, 108, 108, 111}},
        {"line feed", u"a\\nb"_s, {97, 10, 98}},
        {"carriage return and tab", u"\\r\\t"_s, {13, 9}},
        {"backslash stays doubled", u"\\\\"_s, {92, 92}},
        {"other escaped character", u"\\q"_s, {113}},
        {"trailing backslash", u"a\\"_s, {97}},
        // A character above 127 passes, and the backslash before it still waits.
        {"pending over a wide character", u"\\ün"_s, {0xC3, 0xBC, 10}},
        {"two bytes", u"é"_s, {0xC3, 0xA9}},
        {"three bytes", u"中"_s, {0xE4, 0xB8, 0xAD}},
        {"combining mark gets code 8", u"a\u0301"_s, {97, 8, 0xCC, 0x81}},
        {"enclosing mark", u"1\u20DD"_s, {49, 8, 0xE2, 0x83, 0x9D}},
        {"zero-width joiner", u"a\u200Db"_s, {97, 8, 0xE2, 0x80, 0x8D, 98}},
        {"Thai vowel above", u"\u0E01\u0E34"_s, {0xE0, 0xB8, 0x81, 8, 0xE0, 0xB8, 0xB4}},
        {"soft hyphen has width", u"a\u00ADb"_s, {97, 0xC2, 0xAD, 98}},
        {"spacing mark has width", u"\u0915\u093E"_s, {0xE0, 0xA4, 0x95, 0xE0, 0xA4, 0xBE}},
    };
    for (const CodesCase& c : cases)
        EXPECT_EQ(bytesOf(displayCodes(c.text)), c.bytes) << c.what;
}

TEST(DisplayCodes, CutAt254BytesEvenInsideACharacter) {
    const QByteArray codes = displayCodes(QString(100, u'中'));
    // 100 characters of 3 bytes make 300, more than the limit; the size must hold before bytes 252
    // and 253 are read.
    ASSERT_EQ(codes.size(), displayCodeLimit);
    // 84 whole characters, then the first two bytes of the 85th.
    EXPECT_EQ(uint8_t(codes[252]), 0xE4);
    EXPECT_EQ(uint8_t(codes[253]), 0xB8);
}

TEST(OverlayMarking, MarksOnlyCharactersWithoutRoom) {
    EXPECT_EQ(overlayMarked(u"Ab c"_s), u"Ab c"_s);
    EXPECT_EQ(overlayMarked(u"\u0301a"_s), u"\u0008\u0301a"_s);
    // A mark outside the 16-bit range is one character behind one code 8.
    EXPECT_EQ(overlayMarked(u"x\U0001D167"_s), u"x\u0008\U0001D167"_s);
    // Lying outside the 16-bit range brings no code 8 by itself; this character has width.
    EXPECT_EQ(overlayMarked(u"x\U0001F600"_s), u"x\U0001F600"_s);
}

} // namespace
