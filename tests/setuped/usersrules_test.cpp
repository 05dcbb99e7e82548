/*
 * Checks the functions that turn the fields of a user into cell text and back, without a window or
 * a setup file. Most tests run a table of cases in both directions: a value must give the expected
 * text, and that text must read as the expected value. The two directions need not match, since
 * values that cannot be shown become "---", which reads as the field's value for nothing chosen.
 * Tests whose texts depend on the language share a fixture that loads language 0 first.
 */
#include "apps/setuped/usersrules.h"

#include "apps/setuped/userscolumns.h"
#include "shared/services/language.h"
#include "tests/setuped/scripteddialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;
using namespace usersrules;

namespace {

// One destination text and the 32-bit value it stands for, used for both showing and reading.
struct DestCase {
    const char16_t* text;
    // Unsigned, so that constants with a high byte such as 0xFC fit without a narrowing error in
    // the braces; the tests cast to and from the signed type of the functions.
    uint32_t dest;
};

// The high byte tells the forms apart: 0xFC is a zone alone, 0xFD a zone and a group with 12 bits
// each. For Z012W005 the zone 12 moves up 12 bits to 0xC000 and the group 5 is added, which gives
// 0xFD00C005.
TEST(UsersRules, DestinationFormsReadAndShowTheSameDestination) {
    const DestCase cases[] = {
        {u"Z12", 0xFC00000C},      // a zone
        {u"Z4095", 0xFC000FFF},    // the largest zone field
        {u"Z012W005", 0xFD00C005}, // a zone and group
        {u"Z999W999", 0xFD3E73E7}, //
        {u"1A2B", 6699},           // a plain number in hexadecimal
        {u"0", 0},                 //
        {u"FFFFFFFF", 0xFFFFFFFF}, // none
        {u"FE000001", 0xFE000001}, // another high byte stays hexadecimal
    };
    for (const DestCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // Showing is checked for the whole table, also for Z4095, which is left out of reading
        // below.
        EXPECT_EQ(desttext(static_cast<int32_t>(c.dest)), text);
        // The zone field of the text is three digits wide: 4095 shows, but does not read back.
        if (text != u"Z4095"_s) {
            EXPECT_EQ(static_cast<uint32_t>(parsedest(text)), c.dest) << text.toStdString();
        }
    }
}

// There are two ways to fail. A text that is neither a zone nor a hexadecimal number gives
// 0xFFFFFFFF as a whole, while a zone form with a bad field keeps its high byte and fills only
// that field with 0xFFF. So Z-01W002 becomes 0xFDFFF002: the zone is lost, the group 2 stays.
TEST(UsersRules, DestinationTextsThatDoNotReadGiveTheValueForNothing) {
    const DestCase cases[] = {
        {u"", 0xFFFFFFFF},          // an empty cell
        {u"G12", 0xFFFFFFFF},       // not hexadecimal
        {u"1A2B ", 0xFFFFFFFF},     //
        {u"+12", 0xFFFFFFFF},       //
        {u"123456789", 0xFFFFFFFF}, // more than 32 bits
        {u"000000001", 1},          // but leading zeros do not count
        {u"1a2b", 6699},            // small letters read
        {u"z12", 0xFFFFFFFF},       // a zone starts with a capital Z
        {u"Z1234", 0xFC00007B},     // the zone is characters 2 to 4
        {u"ZAB", 0xFC000FFF},       // a zone that does not read
        {u"Z-12", 0xFC000FFF},      // nor does a negative one
        {u"Z012Wx", 0xFD00CFFF},    // a group that does not read
        {u"Z-01W002", 0xFDFFF002},  //
    };
    // These cases only read. Several texts share one value, so showing that value could not give
    // each of them back.
    for (const DestCase& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(parsedest(QString::fromUtf16(c.text))), c.dest)
            << QString::fromUtf16(c.text).toStdString();
}

class UsersFieldRules : public ::testing::Test {
  protected:
    // The folder must be set before the language is loaded from it. The expected texts, such as
    // "If busy" or "Access code", are those of language 0.
    void SetUp() override {
        language.setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        language.loadlanguage(0);
    }
    TLanguage language;
};

// One row of the table: a rule's name, the stored value, the text it shows and the value that text
// reads as. The last differs from the first value where showing loses something: mz 10 shows "---"
// and reads back as 255.
struct FieldCase {
    const char* field;
    // An int holds the 8-bit and 16-bit fields as well as the -1 of umlziel; the lambdas in the
    // table cast it to the type of the field.
    int value;
    const char16_t* shown;
    int readBack; // what the shown text reads as
};

TEST_F(UsersFieldRules, EachFieldShowsAndReadsBackAsTheTableSays) {
    using Show = std::function<QString(int)>;
    using Read = std::function<int(const QString&)>;
    // Brings functions of different signatures to one pair of show and read, so that a single loop
    // can run them. The lambdas that need the language capture it by reference from the fixture,
    // which outlives the map.
    const std::map<std::string, std::pair<Show, Read>> rules = {
        {"mz",
         {[](int v) { return mztext(static_cast<uint8_t>(v)); },
          [](const QString& t) { return parsemz(t); }}},
        {"mzstop",
         {[&](int v) { return mzstoptext(static_cast<uint8_t>(v), language); },
          [&](const QString& t) { return parsemzstop(t, language); }}},
        {"umlgrund",
         {[&](int v) { return umlgrundtext(static_cast<uint8_t>(v), language); },
          [&](const QString& t) { return parseumlgrund(t, language); }}},
        {"umlziel",
         {[](int v) { return umlzieltext(v); }, [](const QString& t) { return parseumlziel(t); }}},
        {"byte",
         {[](int v) { return bytetext(static_cast<uint8_t>(v)); },
          [](const QString& t) { return parsebyte(t); }}},
        {"access",
         {[](int v) { return accesstext(static_cast<uint16_t>(v)); },
          [](const QString& t) { return parseaccess(t); }}},
        {"secrec",
         {[&](int v) { return secrectext(static_cast<uint8_t>(v), language); },
          [&](const QString& t) { return parsesecrec(t, language); }}},
    };
    // What "---" reads as depends on the field: 255 for mz and byte, 65535 for access, -1 for
    // umlziel, and 0 for mzstop, umlgrund and secrec. The mzstop value 0x84 has bits 2 and 7 set;
    // the lower one wins, so it shows TS C and reads as 4.
    const FieldCase cases[] = {
        {"mz", 0, u"M0", 0},
        {"mz", 9, u"M9", 9},
        {"mz", 10, u"---", 255},
        {"mz", 255, u"---", 255},
        {"mzstop", 1, u"TS A", 1},
        {"mzstop", 0x84, u"TS C", 4}, // the lowest set bit
        {"mzstop", 0x80, u"TS H", 0x80},
        {"mzstop", 0, u"---", 0},
        {"mzstop", 255, u"---", 0},
        {"umlgrund", 64, u"Always", 64},
        {"umlgrund", 1, u"If busy", 1},
        {"umlgrund", 2, u"If absent", 2},
        {"umlgrund", 4, u"If full", 4},
        {"umlgrund", 3, u"---", 0},
        {"umlgrund", 255, u"---", 0},
        {"umlziel", 0x1234, u"001234", 0x1234},
        {"umlziel", 0x7F123456, u"7F123456", 0x7F123456},
        {"umlziel", 0x12FFFFFF, u"---", -1}, // low 24 bits set: any destination
        {"umlziel", -1, u"---", -1},
        {"byte", 5, u"05", 5},
        {"byte", 123, u"123", 123},
        {"byte", 255, u"---", 255},
        {"access", 42, u"0042", 42},
        {"access", 12345, u"12345", 12345},
        {"access", 65535, u"---", 65535},
        {"secrec", 1, u"Access code", 1},
        {"secrec", 6, u"Acknowledge", 6},
        {"secrec", 0, u"---", 0},
        {"secrec", 7, u"---", 0},
        {"secrec", 255, u"---", 0},
    };
    for (const FieldCase& c : cases) {
        // A field name with no entry in the map makes at() throw, which fails the test instead of
        // skipping the row.
        const auto& [show, read] = rules.at(c.field);
        const QString shown = QString::fromUtf16(c.shown);
        EXPECT_EQ(show(c.value), shown) << c.field << " " << c.value;
        // Reads the expected text, not the one show() just gave, so a fault in showing does not
        // also fail the reading.
        EXPECT_EQ(read(shown), c.readBack) << c.field << " " << c.value;
    }
}

// A pick list offers exactly the texts a cell can show, so every choice reads back as the value
// that shows it again.
TEST_F(UsersFieldRules, EveryFixedChoiceReadsBackAsTheValueThatShowsIt) {
    using userscolumns::Column;
    // Reads the choice and shows the result again. The default branch serves the Secrec column, so
    // a column added to the list below needs a case of its own here.
    const auto roundtrip = [&](int column, const QString& choice) -> QString {
        switch (column) {
        case Column::Mz:
            return mztext(parsemz(choice));
        case Column::MzStop:
            return mzstoptext(parsemzstop(choice, language), language);
        case Column::Umlgrund:
            return umlgrundtext(parseumlgrund(choice, language), language);
        default:
            return secrectext(parsesecrec(choice, language), language);
        }
    };
    // The sizes follow from the values that can be shown: M0 to M9, one choice for each of the
    // eight bits of mzstop, four reasons and six records.
    const std::pair<Column, qsizetype> columns[] = {
        {Column::Mz, 10}, {Column::MzStop, 8}, {Column::Umlgrund, 4}, {Column::Secrec, 6}};
    for (const auto& [column, size] : columns) {
        QStringList choices = fixedchoices(column, language);
        EXPECT_EQ(choices.size(), size) << column;
        // removeDuplicates returns how many entries it took out and changes the list, so the size
        // is compared before it.
        EXPECT_EQ(choices.removeDuplicates(), 0) << column;
        for (const QString& choice : choices) {
            // The text for nothing chosen must not be among the choices.
            EXPECT_NE(choice, u"---"_s) << column;
            EXPECT_EQ(roundtrip(column, choice), choice) << column;
        }
    }
    // These columns have no fixed set of texts, which shows as an empty list.
    for (int column : {userscolumns::Name, userscolumns::Dev, userscolumns::Access})
        EXPECT_TRUE(fixedchoices(column, language).isEmpty()) << column;
}

// A plain cast would keep the low bits: 300 would become 44 in a byte, and 65536 would become 0 in
// 16 bits. Both must give the value for nothing chosen instead.
TEST(UsersRules, NumbersTooLargeForTheirFieldAreNothingChosenNotCut) {
    EXPECT_EQ(parsebyte(u"300"_s), 255);
    EXPECT_EQ(parsebyte(u"-1"_s), 255);
    EXPECT_EQ(parsebyte(u"x"_s), 255);
    EXPECT_EQ(parsebyte(u""_s), 255);
    EXPECT_EQ(parseaccess(u"65536"_s), 65535);
    EXPECT_EQ(parseaccess(u"0042"_s), 42);
    // Reading takes a larger number than showing does: M12 reads as 12, while mztext shows M0 to
    // M9 and gives "---" for 10.
    EXPECT_EQ(parsemz(u"M12"_s), 12);
    EXPECT_EQ(parsemz(u"Mx"_s), 255);
    // Nine hexadecimal digits do not fit into 32 bits.
    EXPECT_EQ(parseumlziel(u"123456789"_s), -1);
    EXPECT_EQ(parseumlziel(u""_s), -1);
}

} // namespace
