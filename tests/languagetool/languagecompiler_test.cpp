/*
 * Checks how a language table becomes three include files of C source: byte arrays for the texts,
 * structures that point to them, and a menu list. The tests fill a LanguageTable, where row 0
 * names the languages and a later row is one text with its location, and hand its source() to a
 * LanguageCompiler. problems() reports names that cannot stand in C, notices() reports characters
 * without a glyph, and writeIncludeFile turns the lines into bytes on disk.
 */
#include "apps/tools/languagetool/languagecompiler.h"
#include "apps/tools/languagetool/languagetable.h"
#include "platform/zvpath.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// Language numbers, not columns: languageColumn() turns them into a column of the table, and 0 is
// English.
constexpr int deutsch = 1;
constexpr int francais = 2;

// Leaving german out stores an empty cell, which stands for a text without a translation.
void setText(LanguageTable& table, int number, const QString& location, const QString& english,
             const QString& german = {}) {
    table.setCell(number, locationColumn, location);
    table.setCell(number, languageColumn(0), english);
    table.setCell(number, languageColumn(deutsch), german);
}

// English and Deutsch: translated and untranslated texts, both kinds of location, a text left
// out, an empty English text, escapes and a combining mark.
LanguageTable twoLanguages() {
    LanguageTable table;
    setText(table, 0, {}, u"English"_s, u"Deutsch"_s);
    setText(table, 1, u"CStrHello"_s, u"Hello"_s, u"Hallo"_s);
    setText(table, 2, u"CStrSame"_s, u"Same"_s);
    setText(table, 3, u"Lg_Menu"_s, u"Line\\nTwo"_s, u"Zeile\\nZwei"_s);
    setText(table, 4, u"CStrEmpty"_s, {}, u"Leer"_s);
    setText(table, 5, u"Other"_s, u"Skip"_s, u"Weg"_s);
    setText(table, 6, u"CStrSlash"_s, u"a\\\\b"_s);
    setText(table, 7, u"Lg_Mark"_s, u"e\u0301"_s, u"Ü"_s);
    return table;
}

QString golden(const QString& name) {
    return zvpath::join(QStringLiteral(LANGUAGETOOL_FIXTURES "/golden"), name);
}

TEST(LanguageCompiler, WritesTheThreeGoldenFiles) {
    TestDataDir dir;
    const LanguageCompiler compiler(twoLanguages().source());
    EXPECT_TRUE(compiler.problems().isEmpty()) << compiler.problems().join(u'\n').toStdString();

    struct Expected {
        IncludeFile file;
        qsizetype unmappable; // the combining mark in a comment line
    };
    // The arrays hold the texts as numbers, so only a comment can lose a character. The accent of
    // text 7 stands in a comment of the string list and of the menu list, but in none of the
    // structure list.
    const Expected expected[] = {
        {compiler.stringList(), 1}, {compiler.structList(), 0}, {compiler.menuList(), 1}};
    for (const Expected& e : expected) {
        const QString path = zvpath::join(dir.dataDir(), e.file.name);
        // -1 is no count, so an expected 0 passes only if writeIncludeFile stored it.
        qsizetype unmappable = -1;
        QString error;
        ASSERT_TRUE(writeIncludeFile(path, e.file.lines, &unmappable, &error))
            << error.toStdString();
        EXPECT_EQ(fileContent(path), fileContent(golden(e.file.name))) << e.file.name.toStdString();
        EXPECT_EQ(unmappable, e.unmappable) << e.file.name.toStdString();
    }
}

TEST(LanguageCompiler, FilesCarryTheirOwnNames) {
    const LanguageCompiler compiler(twoLanguages().source());
    EXPECT_EQ(compiler.stringList().name, u"LgString.Inc"_s);
    EXPECT_EQ(compiler.structList().name, u"LgStru.Inc"_s);
    EXPECT_EQ(compiler.menuList().name, u"LocMenu.Inc"_s);
}

TEST(LanguageCompiler, StructureListsTheLanguagesDeutschFirst) {
    // Text 5: Deutsch as English, French translated.
    LanguageTable table;
    table.setCell(0, languageColumn(0), u"English"_s);
    table.setCell(0, languageColumn(francais), u"Francais"_s);
    table.setCell(5, locationColumn, u"CStrGreeting"_s);
    table.setCell(5, languageColumn(0), u"Hello"_s);
    table.setCell(5, languageColumn(francais), u"Salut"_s);
    const LanguageCompiler compiler(table.source());

    const QStringList lines = compiler.structList().lines;
    const qsizetype start = lines.indexOf(u"  LgString const CStrGreeting = {"_s);
    ASSERT_GE(start, 1);
    EXPECT_EQ(lines[start - 1], u"// GB = Hello"_s);
    // Deutsch comes before English, the others follow by number: 0 for Deutsch, then English,
    // French and seven languages without a text. The eleventh item closes the initialiser.
    const QStringList items = lines.mid(start + 1, 11);
    EXPECT_EQ(items[0], u"  0,"_s);
    EXPECT_EQ(items[1], u"  English_0001,"_s);
    EXPECT_EQ(items[2], u"  Francais_0001,"_s);
    for (int i = 3; i < 10; ++i)
        EXPECT_EQ(items[i], u"  0,"_s) << i;
    EXPECT_EQ(items[10], u"  0};"_s);

    const QStringList strings = compiler.stringList().lines;
    // The arrays are numbered by compiled text and not by row: row 5 is the first one here, so it
    // gets 0001. The last 0 ends the C string.
    EXPECT_TRUE(strings.contains(u"  char const English_0001 [] = {72,101,108,108,111,0};"_s));
    EXPECT_TRUE(strings.contains(u"  char const Francais_0001 [] = {83,97,108,117,116,0};"_s));
    EXPECT_FALSE(strings.join(u'\n').contains(u"Deutsch"_s));
}

TEST(LanguageCompiler, CommentsStayOnTheirLine) {
    LanguageTable table;
    table.setCell(0, languageColumn(0), u"English"_s);
    table.setCell(1, locationColumn, u"CStrPath"_s);
    table.setCell(1, languageColumn(0), u"C:\\"_s);
    table.setCell(2, locationColumn, u"CStrBreak"_s);
    // A real line feed, not an escape: the comment gets a blank for it, while the array keeps code
    // 10.
    table.setCell(2, languageColumn(0), u"one\ntwo"_s);
    const QStringList lines = LanguageCompiler(table.source()).stringList().lines;
    // A backslash at the end of a comment would make the next line (the array) comment too.
    EXPECT_TRUE(lines.contains(u"// GB = C:\\ //"_s));
    EXPECT_TRUE(lines.contains(u"// GB = one two"_s));
    EXPECT_TRUE(
        lines.contains(u"  char const English_0002 [] = {111,110,101,10,116,119,111,0};"_s));
}

// location and germanName become parts of C names in the generated files, hence the cases with a
// blank or with code in them.
struct ProblemCase {
    const char* what;
    QString location;
    QString germanName;
    QString germanText;
    bool problem;
};

TEST(LanguageCompiler, RefusesNamesThatAreNoCNames) {
    // A Deutsch column named English would give two arrays the same name, such as English_0001.
    const ProblemCase cases[] = {
        {"good names", u"CStrGood_1"_s, u"Deutsch"_s, u"Gut"_s, false},
        {"blank in the structure name", u"CStr Bad"_s, u"Deutsch"_s, u"Gut"_s, true},
        {"code in the structure name", u"CStrX={0};int y"_s, u"Deutsch"_s, u"Gut"_s, true},
        {"language name with a blank", u"CStrGood"_s, u"Deu tsch"_s, u"Gut"_s, true},
        {"language name of English", u"CStrGood"_s, u"English"_s, u"Gut"_s, true},
        // Without a translated text the language has no array, so its name is never used.
        {"unused language name", u"CStrGood"_s, u"Deu tsch"_s, QString(), false},
    };
    for (const ProblemCase& c : cases) {
        LanguageTable table;
        table.setCell(0, languageColumn(0), u"English"_s);
        table.setCell(0, languageColumn(deutsch), c.germanName);
        table.setCell(1, locationColumn, c.location);
        table.setCell(1, languageColumn(0), u"Good"_s);
        table.setCell(1, languageColumn(deutsch), c.germanText);
        EXPECT_EQ(!LanguageCompiler(table.source()).problems().isEmpty(), c.problem) << c.what;
    }
}

TEST(LanguageCompiler, NoticesCharactersWithoutGlyphs) {
    LanguageTable table;
    table.setCell(0, languageColumn(0), u"English"_s);
    table.setCell(1, locationColumn, u"CStrSmile"_s);
    // U+1F600 lies above FFFF, the last code that the four digits of a glyph line can name, so it
    // cannot have a glyph.
    table.setCell(1, languageColumn(0), u"Smile \U0001F600"_s);
    table.setCell(2, locationColumn, u"CStrPlain"_s);
    table.setCell(2, languageColumn(0), u"Plain"_s);
    const QStringList notices = LanguageCompiler(table.source()).notices();
    ASSERT_EQ(notices.size(), 1);
    // The notice opens with the number of the text; the comma keeps Text 10 from passing as Text
    // 1.
    EXPECT_TRUE(notices.front().startsWith(u"Text 1,"_s)) << notices.front().toStdString();
}

TEST(IncludeFileWrite, ReplacesAnOldFileWhole) {
    TestDataDir dir;
    // Longer than the new content, so old bytes left at the end would show.
    const QString path = dir.writeFile(u"LgString.Inc"_s, QByteArray(5000, 'x'));
    qsizetype unmappable = -1;
    ASSERT_TRUE(writeIncludeFile(path, {u"Straße €"_s, QString()}, &unmappable, nullptr));
    // ß and € become the single bytes DF and 80 of Windows-1252, and both lines, the empty one
    // too, end in CR LF. The literal is split because the e after \xDF would be read as another
    // hexadecimal digit.
    EXPECT_EQ(fileContent(path), QByteArray("Stra\xDF"
                                            "e \x80\r\n\r\n"));
    EXPECT_EQ(unmappable, 0);
}

TEST(IncludeFileWrite, SaysWhyItCouldNotWrite) {
    TestDataDir dir;
    QString error;
    // The folder does not exist, so the file cannot be created. The count may be nullptr here, as
    // the error may in the test above.
    EXPECT_FALSE(writeIncludeFile(zvpath::join(dir.root(), u"missing/LgStru.Inc"_s), {u"x"_s},
                                  nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
