/*
 * Checks the conversion between Unicode and the Windows-1252 code page, first by itself and then
 * in the location field of a language record. Characters the code page lacks become '?' and are
 * counted, and the numbers of locations that lose one are listed. The last test reads a record
 * with values out of range and fields without a terminator.
 */
#include "shared/services/language.h"
#include "shared/services/languagetablewriter.h"
#include "shared/services/windows1252.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Qt::StringLiterals;

TEST(Windows1252, EveryByteComesBackUnchanged) {
    for (int byte = 0; byte < 256; ++byte) {
        // Built from a count and a character, so that byte 0 is kept as content too. lost starts
        // at -1, so the 0 expected below has to come from the call.
        const QByteArray one(1, char(byte));
        qsizetype lost = -1;
        EXPECT_EQ(windows1252::fromUnicode(windows1252::toUnicode(one), &lost), one) << byte;
        EXPECT_EQ(lost, 0) << byte;
    }
}

struct CodePageCase {
    const char16_t* text;
    QByteArray bytes;
    qsizetype unmappable;
};

TEST(Windows1252, HoldsItsOwnCharactersAndCountsTheOthers) {
    // The bytes of "Straße" are split into two literals because \xDFe would be read as one
    // hexadecimal escape.
    const CodePageCase cases[] = {
        {u"Straße",
         "Stra\xDF"
         "e",
         0},
        {u"€ ‘quoted’ “twice” – Ÿ", "\x80 \x91quoted\x92 \x93twice\x94 \x96 \x9F", 0},
        {u"\u0081\u008D", "\x81\x8D", 0},
        // U+0080 is no character of the code page, though its byte is.
        {u"\u0080", "?", 1},
        {u"a中b", "a?b", 1},
        // A surrogate pair is one character and one '?'.
        {u"x\U0001F600y", "x?y", 1},
    };
    for (const CodePageCase& c : cases) {
        qsizetype lost = -1;
        EXPECT_EQ(windows1252::fromUnicode(QString::fromUtf16(c.text), &lost), c.bytes)
            << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(lost, c.unmappable) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(LanguageRecordLocation, IsStoredAndReadInWindows1252) {
    LanguageTableSource source;
    source.texts[0] = {{5, u"Five"_s}, {6, u"Six"_s}};
    source.locations = {{5, u"€uro ‘q’"_s}, {6, u"Menü 中"_s}};

    const langrecord five = buildLanguageRecord(source, 5, 3);
    EXPECT_EQ(QByteArray(five.location), QByteArray("\x80uro \x91q\x92"));
    EXPECT_EQ(readLanguageRecord(five).location, u"€uro ‘q’"_s);

    const langrecord six = buildLanguageRecord(source, 6, 0);
    EXPECT_EQ(QByteArray(six.location), QByteArray("Men\xFC ?"));
    EXPECT_EQ(unstorableLocations(source), std::vector<int>{6});
}

TEST(LanguageRecordReader, ClampsAndAlwaysEndsTheText) {
    langrecord record{};
    record.textnr = 3000;
    record.language = 40;
    // Fills the field to its last byte, with no zero in it. Reading keeps all 31 bytes of the
    // location, while the text, filled the same way, gives 59 of its 60 units.
    std::memset(record.location, 'L', sizeof record.location);
    record.testvalue = 77;
    for (char16_t& unit : record.text)
        unit = u'x';
    const LanguageRecordFields fields = readLanguageRecord(record);
    EXPECT_EQ(fields.number, 2047);
    EXPECT_EQ(fields.language, 31);
    EXPECT_EQ(fields.location, QString(31, u'L')); // no terminator: the field ends it
    EXPECT_EQ(fields.testvalue, 77);
    EXPECT_EQ(fields.text, QString(59, u'x'));
}

} // namespace
