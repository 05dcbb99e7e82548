/*
 * Checks ini files from opening to the bytes on disk, through IniDocument and TFormIni. A file
 * with the exact test entry is read as one of ours, in UTF-8; for others the reader goes by
 * byte-order mark, rich text, valid UTF-8 or else Windows-1252. Reading drops blank lines and
 * leading blanks, lookups and edits then work on the remaining lines, and a save writes UTF-8 with
 * the test entry. Many tests compare raw bytes or open the file again, because a save must not
 * change what the next reading finds.
 */
#include "shared/services/formini.h"
#include "shared/services/inidocument.h"

#include "platform/zvpath.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/testdatadir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Marks a file as written here. The value holds äöüß and 中国 in UTF-8, so a file in another
// encoding cannot contain these same bytes for it.
const QByteArray testEntry =
    "[FormatCheck]\r\nTestString=TestString-\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F-\xE4\xB8\xAD\xE5\x9B"
    "\xBD\r\n";

// The marker for a missing file differs from the empty result of an empty file, so a failed
// comparison shows which of the two it was.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// All bytes of a literal, NUL included.
template <size_t size> QByteArray bytesOf(const char (&text)[size]) {
    // The length is passed because a conversion from a plain char pointer would stop at the first
    // NUL. The last element, the literal's own terminator, is left out.
    return QByteArray(text, size - 1);
}

// With the byte-order mark, as Windows editors write UTF-16.
QByteArray utf16(QStringConverter::Encoding encoding, const QString& text) {
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

} // namespace

TEST(IniFile, NewFileGetsSectionKeysInReverseAndTestEntryAtTheEnd) {
    TestDataDir dir;
    const QString path = zvpath::join(dir.localDir(), QStringLiteral("ZV20Test.ini"));
    TFormIni ini;
    EXPECT_FALSE(ini.openini(path)); // missing file: empty, created by the save
    // A new key goes directly below its section line, so writing a, b, c leaves c on top.
    ini.writestring(QStringLiteral("Sec"), QStringLiteral("a"), QStringLiteral("1"));
    ini.writestring(QStringLiteral("Sec"), QStringLiteral("b"), QStringLiteral("2"));
    ini.writestring(QStringLiteral("Sec"), QStringLiteral("c"), QStringLiteral("中"));
    ASSERT_TRUE(ini.saveini()) << ini.lasterror().toStdString();
    EXPECT_EQ(readBytes(path), "[Sec]\r\nc=\xE4\xB8\xAD\r\nb=2\r\na=1\r\n" + testEntry);
}

TEST(IniFile, ExistingFileKeepsItsOrderAndGetsNewSectionsAtTheEnd) {
    TestDataDir dir;
    const QString path = dir.writeFile(QStringLiteral("ZV20Test.ini"),
                                       "[Old]\r\nx=1\r\n" + testEntry + "[Tail]\r\ny=2\r\n");
    TFormIni ini;
    ASSERT_TRUE(ini.openini(path));
    for (const char* key : {"a", "b"})
        ini.writestring(QStringLiteral("Old"), QString::fromLatin1(key), QStringLiteral("v"));
    for (const char* key : {"a", "b", "c"})
        ini.writestring(QStringLiteral("New"), QString::fromLatin1(key), QStringLiteral("w"));
    // A key that exists is changed where it stands, unlike the new keys above.
    ini.writestring(QStringLiteral("Tail"), QStringLiteral("y"), QStringLiteral("3"));
    ASSERT_TRUE(ini.saveini());
    // [New] follows [Tail], the last section so far. The test entry is already present, so it
    // keeps its place in the middle and is not added again.
    EXPECT_EQ(readBytes(path), "[Old]\r\nb=v\r\na=v\r\nx=1\r\n" + testEntry +
                                   "[Tail]\r\ny=3\r\n[New]\r\nc=w\r\nb=w\r\na=w\r\n");
}

TEST(IniFile, ForeignFileIsConvertedWithTheTestEntryReplacedInPlace) {
    TestDataDir dir;
    // Windows-1252, as older installations wrote it, with an outdated test entry.
    const QString path = dir.writeFile(
        QStringLiteral("old.ini"), "[FormatCheck]\r\nTestString=old\r\n\r\n[S]\r\nk=\xE4\x80\r\n");
    IniDocument ini;
    // E4 80 followed by a line break is an incomplete UTF-8 sequence, so the bytes are taken as
    // Windows-1252, where E4 is ä and 80 is the euro sign.
    ASSERT_TRUE(ini.open(path));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k"), {}), u"ä€");
    ASSERT_TRUE(ini.save());
    // The euro sign grows from one byte to three, the old test value is replaced on its own line,
    // and the blank line is gone.
    EXPECT_EQ(readBytes(path), testEntry + "[S]\r\nk=\xC3\xA4\xE2\x82\xAC\r\n");
}

TEST(IniFile, SavedFileReadsBackWithoutBlankLinesOrLeadingBlanks) {
    TestDataDir dir;
    const QString path = zvpath::join(dir.localDir(), QStringLiteral("a.ini"));
    IniDocument ini;
    // The result is not checked because the file does not exist yet; the call gives the document
    // the path that save() writes to.
    ini.open(path);
    for (const char* line : {"[S]", "", "k=1", "[T]"})
        ini.addLine(QString::fromLatin1(line));
    ASSERT_TRUE(ini.save());
    // Leading blanks and a byte-order mark do not count; blank lines go.
    QFile file(path);
    // Appending behind the test entry leaves the file recognisable as ours while adding what
    // another editor might.
    ASSERT_TRUE(file.open(QIODevice::Append));
    // The mark, two blanks and the tab in front of m are skipped, and the surplus breaks behind it
    // make no further lines, so just m=2 is added.
    file.write("\xEF\xBB\xBF  \tm=2\r\r\n\n");
    file.close();

    IniDocument again;
    ASSERT_TRUE(again.open(path));
    const QStringList expected = {QStringLiteral("[S]"),
                                  QStringLiteral("k=1"),
                                  QStringLiteral("[T]"),
                                  QStringLiteral("[FormatCheck]"),
                                  QStringLiteral("TestString=TestString-äöüß-中国"),
                                  QStringLiteral("m=2")};
    EXPECT_EQ(again.lines(), expected);
}

TEST(IniFile, FilesNotWrittenHereAreReadByTheirEncoding) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString value;
    };
    const QString text = QStringLiteral("[S]\r\n\r\nk=ä中\r\n");
    const Case cases[] = {
        {"UTF-16 LE", utf16(QStringConverter::Utf16LE, text), QStringLiteral("ä中")},
        {"UTF-16 BE", utf16(QStringConverter::Utf16BE, text), QStringLiteral("ä中")},
        {"UTF-8 with BOM", "\xEF\xBB\xBF[S]\r\n\r\nk=\xC3\xA4\xE4\xB8\xAD", QStringLiteral("ä中")},
        {"UTF-8 without test entry", "[S]\n\nk=\xC3\xA4\xE4\xB8\xAD\n", QStringLiteral("ä中")},
        {"Windows-1252", "[S]\r\r  k=\xE4\x93\r\n", QStringLiteral("ä“")},
        {"rich text",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\*\\generator x;}\\f0\\fs20 [S]\\par\r\n"
         "\\par k=\\'e4\\u20013?\\par }",
         QStringLiteral("ä中")},
        {"rich text behind a byte-order mark and blanks",
         "\xEF\xBB\xBF  {\\rtf1\\ansi [S]\\par\\par k=\\'e4\\u20013?\\par }",
         QStringLiteral("ä中")},
    };
    TestDataDir dir;
    for (const Case& c : cases) {
        const QString path = dir.writeFile(QStringLiteral("foreign.ini"), c.bytes);
        IniDocument ini;
        ASSERT_TRUE(ini.open(path)) << c.name;
        // The same two lines for every encoding: the blank line between them and the leading
        // blanks are gone, and opening adds no test entry.
        const QStringList expected = {QStringLiteral("[S]"), QStringLiteral("k=") + c.value};
        EXPECT_EQ(ini.lines(), expected) << c.name;
        EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k"), {}), c.value) << c.name;
    }
}

TEST(IniFile, RtfAtCharacterTwoOfTheFirstLineMakesNoRichTextOfOurFile) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* section;
        QString value;
        QByteArray saved;
    };
    // U+1F600 as an older installation wrote it, one surrogate after the other: ours reads it
    // whole, while it is no UTF-8 to anyone else's reader.
    const QByteArray olderEmoji = "\xED\xA0\xBD\xED\xB8\x80";
    // The same character in regular UTF-8. The surrogates D83D and DE00, three bytes each above,
    // are joined and saved as these four bytes.
    const QByteArray emoji = "\xF0\x9F\x98\x80";
    // The literal is split before the 'e' of Größe because a hex escape takes in every hex digit
    // that follows it.
    const QByteArray ortfeld = "[Ortfeld]\r\nk=Gr\xC3\xB6\xC3\x9F"
                               "e\r\nface=";
    const QByteArray rtf = "{\\rtf1 note\r\n[S]\r\nk=\xC3\xA4\r\n";
    // In both files the letters rtf, in either case, start after the first two characters. The
    // test entry further down marks them as ours, so they must be read as plain lines and not as
    // rich text.
    const Case cases[] = {
        {"first section [Ortfeld]", ortfeld + olderEmoji + "\r\n" + testEntry, "Ortfeld",
         QStringLiteral("Größe"), ortfeld + emoji + "\r\n" + testEntry},
        {"first line starting {\\rtf", rtf + testEntry, "S", QStringLiteral("ä"), rtf + testEntry},
    };
    TestDataDir dir;
    for (const Case& c : cases) {
        const QString path = dir.writeFile(QStringLiteral("rtf.ini"), c.bytes);
        IniDocument ini;
        ASSERT_TRUE(ini.open(path)) << c.name;
        EXPECT_EQ(ini.readString(QString::fromLatin1(c.section), QStringLiteral("k"), {}), c.value)
            << c.name;
        ASSERT_TRUE(ini.save()) << c.name;
        // The file starting with the rich-text opening must come back byte for byte; in the other
        // one the old form of the emoji is the only change.
        EXPECT_EQ(readBytes(path), c.saved) << c.name;
    }
}

TEST(IniFile, LineHiddenBehindNulOrOverlongBreakKeepsItsSectionThroughASave) {
    // Each of these characters turns into a blank in front of "[B]".
    const QByteArray hiding[] = {bytesOf("\0"), "\xC0\x8D", "\xC0\x8A", bytesOf("\0 \t")};
    TestDataDir dir;
    for (const QByteArray& hide : hiding) {
        const QString path =
            dir.writeFile(QStringLiteral("hidden.ini"), "[A]\r\na=1\r\n" + hide + "[B]\r\nb=2\r\n" +
                                                            hide + "c=3\r\n" + testEntry);
        IniDocument first;
        ASSERT_TRUE(first.open(path));
        ASSERT_TRUE(first.save());
        IniDocument again;
        ASSERT_TRUE(again.open(path));
        EXPECT_EQ(again.lines(), first.lines()) << hide.toHex().toStdString();
        // The document as first read and the one reread after the save must agree. A section line
        // recognised in just one of them would move the keys below it to another section.
        for (const IniDocument* ini : {&first, &again}) {
            EXPECT_EQ(ini->findSection(QStringLiteral("B")), 2) << hide.toHex().toStdString();
            EXPECT_EQ(ini->readString(QStringLiteral("B"), QStringLiteral("b"), {}), u"2");
            EXPECT_EQ(ini->readString(QStringLiteral("B"), QStringLiteral("c"), {}), u"3");
            // If [B] were not recognised, b=2 would count as a key of [A] and answer here instead
            // of the default.
            EXPECT_EQ(
                ini->readString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("-")),
                u"-");
        }
    }
}

TEST(IniFile, LinesOfBlanksAreDroppedOnReadingSoLinesKeepTheirNumbers) {
    TestDataDir dir;
    // Four lines hold nothing but blanks, tabs or byte-order marks. If one survived the reading
    // but not the save, the number of j would differ after reopening.
    const QString path = dir.writeFile(
        QStringLiteral("blank.ini"),
        "[S]\r\n   \r\nk=1\r\n\t \t\n\xEF\xBB\xBF\r\n \xEF\xBB\xBF\t\r\nj=2\r\n" + testEntry);
    const QStringList expected = {QStringLiteral("[S]"), QStringLiteral("k=1"),
                                  QStringLiteral("j=2"), QStringLiteral("[FormatCheck]"),
                                  QStringLiteral("TestString=TestString-äöüß-中国")};
    IniDocument ini;
    ASSERT_TRUE(ini.open(path));
    EXPECT_EQ(ini.lines(), expected);
    // Only kept lines count: [S] is 0, k=1 is 1, j=2 is 2. The search starts at 1, just below the
    // section line.
    EXPECT_EQ(ini.findKey(QStringLiteral("j"), 1), 2);
    ASSERT_TRUE(ini.save());
    IniDocument again;
    ASSERT_TRUE(again.open(path));
    EXPECT_EQ(again.lines(), expected);
    EXPECT_EQ(again.findKey(QStringLiteral("j"), 1), 2);
}

TEST(IniFile, EmptyAndBlankLinesOfForeignFilesAreDroppedSoASaveMovesNoLine) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString z;
    };
    // Every source has z on its fifth line, behind one line that is empty or holds a NUL and
    // another that is empty or blank. In the Windows-1252 case the lone E4 before the break rules
    // out UTF-8.
    const Case cases[] = {
        {"UTF-8", bytesOf("[A]\r\n\0\r\nk=1\r\n \r\nz=2\r\n"), QStringLiteral("2")},
        {"Windows-1252", bytesOf("[A]\n\0\nk=1\n\t \nz=\xE4\n"), QStringLiteral("ä")},
        {"UTF-16 LE",
         utf16(QStringConverter::Utf16LE,
               QStringLiteral("[A]\r\n") + QChar(0) + QStringLiteral("\r\nk=1\r\n \r\nz=2")),
         QStringLiteral("2")},
        {"rich text", "{\\rtf1\\ansi [A]\\par\\par k=1\\par \\par z=2\\par }", QStringLiteral("2")},
    };
    TestDataDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.writeFile(QStringLiteral("foreign.ini"), c.bytes);
        IniDocument ini;
        ASSERT_TRUE(ini.open(path));
        const QStringList expected = {QStringLiteral("[A]"), QStringLiteral("k=1"),
                                      QStringLiteral("z=") + c.z};
        EXPECT_EQ(ini.lines(), expected);
        // The fifth line of the source is number 2 as soon as the file is open, not only after the
        // save.
        EXPECT_EQ(ini.findKey(QStringLiteral("z"), 1), 2);
        ASSERT_TRUE(ini.save());
        IniDocument converted;
        // The saved file now has the test entry and is read as one of ours, a different route from
        // the first opening, yet z must keep its number and value.
        ASSERT_TRUE(converted.open(path));
        EXPECT_EQ(converted.findKey(QStringLiteral("z"), 1), 2);
        EXPECT_EQ(converted.readString(QStringLiteral("A"), QStringLiteral("z"), {}), c.z);
    }
}

TEST(IniFile, WhatReadingCannotKeepIsReported) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* warning; // nothing: no warning at all
    };
    // The first file loses something on two lines, which gives one warning with the count 2 and
    // not a warning per line. The second ends in a single extra byte, half of a two-byte UTF-16
    // unit.
    const Case cases[] = {
        {"NUL and an overlong CR in a file of ours",
         bytesOf("[S]\r\nk=a\0b\r\nj=x\xC0\x8Dy\r\n") + testEntry, "2 line(s) held NUL"},
        {"UTF-16 cut off inside a character",
         utf16(QStringConverter::Utf16LE, QStringLiteral("[S]\r\nk=1")) + "x",
         "ends in half a UTF-16 character"},
        {"a clean file", "[S]\r\nk=1\r\n" + testEntry, nullptr},
    };
    TestDataDir dir;
    for (const Case& c : cases) {
        const QString path = dir.writeFile(QStringLiteral("lossy.ini"), c.bytes);
        QStringList warnings;
        IniDocument ini;
        {
            // The messages are copied out while the capture still exists; it ends with this block,
            // before the checks.
            const CapturedWarnings captured("zelva.ini");
            ASSERT_TRUE(ini.open(path)) << c.name;
            warnings = captured.messages();
        }
        // A loss is reported but does not stop the reading: the value still has to be there.
        EXPECT_FALSE(ini.readString(QStringLiteral("S"), QStringLiteral("k"), {}).isEmpty())
            << c.name;
        if (!c.warning) {
            EXPECT_EQ(warnings, QStringList()) << c.name;
            continue;
        }
        ASSERT_EQ(warnings.size(), 1) << c.name;
        EXPECT_TRUE(warnings.front().contains(QString::fromLatin1(c.warning)))
            << c.name << ": " << warnings.front().toStdString();
        EXPECT_TRUE(warnings.front().contains(path)) << c.name;
    }
}

TEST(IniFile, FileThatCouldNotBeReadIsNeverOverwritten) {
    TestDataDir dir;
    const QByteArray old = "[S]\r\nk=1\r\n" + testEntry;
    const QString path = dir.writeFile(QStringLiteral("ZV2X.ini"), old);
    // No file descriptor left: the read fails even for root, whom mode bits do not stop.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // Only the soft limit drops to 0. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    const rlimit none{0, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    IniDocument ini;
    const bool opened = ini.open(path);
    // Put back before the first check, because readBytes below needs a descriptor too.
    setrlimit(RLIMIT_NOFILE, &limit);

    EXPECT_FALSE(opened);
    EXPECT_EQ(ini.lineCount(), 0);
    ini.writeString(QStringLiteral("S"), QStringLiteral("j"), QStringLiteral("2"));
    // After the failed reading the document holds only the new j=2, so writing it out would wipe
    // k=1 from the file. A missing file is different: there a save may create it.
    EXPECT_FALSE(ini.save());
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_EQ(readBytes(path), old);
}

TEST(IniFile, ConvertedForeignFileIsUtf8WithTheTestEntryAppended) {
    TestDataDir dir;
    // The text ends without a line break; the save adds one, so the test entry starts on a line of
    // its own.
    const QString path = dir.writeFile(
        QStringLiteral("w.ini"), utf16(QStringConverter::Utf16LE, QStringLiteral("[S]\r\nk=ä")));
    IniDocument ini;
    ASSERT_TRUE(ini.open(path));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readBytes(path), "[S]\r\nk=\xC3\xA4\r\n" + testEntry);
}

TEST(IniFile, NamesAreMatchedWhole) {
    TestDataDir dir;
    const QString path =
        dir.writeFile(QStringLiteral("n.ini"), "[S] note\r\nk=1\r\n[T]\r\na = b\r\n" + testEntry);
    IniDocument ini;
    ASSERT_TRUE(ini.open(path));
    // Text behind the bracket keeps this line from matching any plain section name, so the key
    // below it cannot be reached through S either.
    EXPECT_EQ(ini.findSection(QStringLiteral("S")), -1);
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("none")),
              u"none");
    EXPECT_EQ(ini.findSection(QStringLiteral("T")), 2);
    // Section names are compared with regard to case.
    EXPECT_EQ(ini.findSection(QStringLiteral("t")), -1);
    EXPECT_EQ(ini.readString(QStringLiteral("T"), QStringLiteral("a"), QStringLiteral("none")),
              u"none");
    // The name must run right up to the '='. In "a = b" the blank before it belongs to the key and
    // the one after it to the value.
    EXPECT_EQ(ini.readString(QStringLiteral("T"), QStringLiteral("a "), {}), u" b");
}

TEST(IniValues, IntegersInDecimalAndHexadecimal) {
    struct Case {
        const char* text;
        int32_t value; // -7 stands for "not a number": the default comes back
    };
    // Hexadecimal may fill all 32 bits and wraps into the sign, so 0xFFFFFFFF is -1, while decimal
    // must fit the signed range and 2147483648 is refused. Blanks are accepted in front but not
    // behind, and a prefix or sign without digits is no number.
    const Case cases[] = {
        {"10", 10},
        {"-5", -5},
        {"+3", 3},
        {"0x10", 16},
        {"0X1f", 31},
        {"$1F", 31},
        {"$ff", 255},
        {"0x000000FF", 255},
        {"0xFFFFFFFF", -1},
        {"0x80000000", INT32_MIN},
        {"-0x10", -16},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"  42", 42},
        {"2147483648", -7},
        {"0x100000000", -7},
        {"42 ", -7},
        {"12a", -7},
        {"0x", -7},
        {"$", -7},
        {"", -7},
        {"-", -7},
        {"1F", -7},
        {"x10", -7},
    };
    TestDataDir dir;
    IniDocument ini;
    ini.open(zvpath::join(dir.localDir(), QStringLiteral("v.ini")));
    for (const Case& c : cases) {
        ini.writeString(QStringLiteral("V"), QStringLiteral("k"), QString::fromLatin1(c.text));
        // Both readers take both notations, so each text is expected to give the same result from
        // either.
        EXPECT_EQ(ini.readInteger(QStringLiteral("V"), QStringLiteral("k"), -7), c.value) << c.text;
        EXPECT_EQ(ini.readHex(QStringLiteral("V"), QStringLiteral("k"), -7), c.value) << c.text;
    }
    // A missing key and, in the next check, a missing section both give the default.
    EXPECT_EQ(ini.readInteger(QStringLiteral("V"), QStringLiteral("absent"), 99), 99);
    EXPECT_EQ(ini.readHex(QStringLiteral("W"), QStringLiteral("k"), 98), 98);
}

TEST(IniValues, WrittenForms) {
    TestDataDir dir;
    IniDocument ini;
    ini.open(zvpath::join(dir.localDir(), QStringLiteral("v.ini")));
    ini.writeHex(QStringLiteral("V"), QStringLiteral("h1"), 255);
    ini.writeHex(QStringLiteral("V"), QStringLiteral("h2"), -1);
    ini.writeInteger(QStringLiteral("V"), QStringLiteral("i"), -12);
    ini.writeBool(QStringLiteral("V"), QStringLiteral("t"), true);
    ini.writeBool(QStringLiteral("V"), QStringLiteral("f"), false);
    // The order is reversed because each new key goes directly below [V]. Hexadecimal is written
    // with eight digits, so -1 appears as its 32-bit pattern and reads back as -1.
    const QStringList expected = {QStringLiteral("[V]"),           QStringLiteral("f=False"),
                                  QStringLiteral("t=True"),        QStringLiteral("i=-12"),
                                  QStringLiteral("h2=0xFFFFFFFF"), QStringLiteral("h1=0x000000FF")};
    EXPECT_EQ(ini.lines(), expected);
    EXPECT_EQ(ini.readHex(QStringLiteral("V"), QStringLiteral("h2"), 0), -1);
}

TEST(IniValues, Booleans) {
    struct Case {
        const char* text;
        bool value;
    };
    // Just true, True, TRUE, 1 and -1 count as true. Other spellings, a leading blank and other
    // numbers such as 2 are false.
    const Case cases[] = {{"true", true},   {"True", true}, {"TRUE", true},   {"1", true},
                          {"-1", true},     {"yes", false}, {"tRue", false},  {"0", false},
                          {"False", false}, {"", false},    {" True", false}, {"2", false}};
    TestDataDir dir;
    IniDocument ini;
    ini.open(zvpath::join(dir.localDir(), QStringLiteral("b.ini")));
    for (const Case& c : cases) {
        ini.writeString(QStringLiteral("B"), QStringLiteral("k"), QString::fromLatin1(c.text));
        // The default is the opposite of the expected value, so falling back to it would fail. An
        // unknown text such as "yes", or an empty value, is therefore false and not the default,
        // which is kept for absent keys.
        EXPECT_EQ(ini.readBool(QStringLiteral("B"), QStringLiteral("k"), !c.value), c.value)
            << c.text;
    }
    EXPECT_TRUE(ini.readBool(QStringLiteral("B"), QStringLiteral("absent"), true));
    EXPECT_FALSE(ini.readBool(QStringLiteral("B"), QStringLiteral("absent"), false));
}

TEST(IniFile, LineBreaksCannotInjectSectionsOrKeys) {
    TestDataDir dir;
    const QString path = zvpath::join(dir.localDir(), QStringLiteral("i.ini"));
    IniDocument ini;
    ini.open(path);
    // Each CR, LF and NUL in a value becomes one blank, so the write succeeds and CR LF leaves two
    // blanks.
    EXPECT_TRUE(ini.writeString(QStringLiteral("S"), QStringLiteral("name"),
                                QStringLiteral("x\r\n[Program]\r\npassword0=1") + QChar(0) +
                                    QStringLiteral("y")));
    // Names are refused, not altered. "a=b" would be found under a, "[x" would look like a section
    // line, and a leading blank, tab or byte-order mark would be dropped on the next reading, so
    // the key could not be found again.
    const QString refusedKeys[] = {
        QStringLiteral("k\n[E]"),       QStringLiteral("k\r"),
        QStringLiteral("k") + QChar(0), QStringLiteral("a=b"),
        QStringLiteral("[x"),           QStringLiteral(" k"),
        QStringLiteral("\tk"),          QChar(0xFEFF) + QStringLiteral("k")};
    for (const QString& key : refusedKeys)
        EXPECT_FALSE(ini.writeString(QStringLiteral("S"), key, QStringLiteral("v")))
            << key.toStdString();
    EXPECT_FALSE(ini.writeString(QStringLiteral("S]\r\n[Program"), QStringLiteral("k"),
                                 QStringLiteral("v")));
    ini.addLine(QStringLiteral("line\r\n[Evil]"));
    ASSERT_TRUE(ini.save());

    // The refused writes have left no trace, and the break inside the added line has become blanks
    // just as in a value.
    EXPECT_EQ(readBytes(path),
              "[S]\r\nname=x  [Program]  password0=1 y\r\nline  [Evil]\r\n" + testEntry);
    IniDocument again;
    ASSERT_TRUE(again.open(path));
    EXPECT_EQ(again.findSection(QStringLiteral("Program")), -1);
    EXPECT_EQ(again.findSection(QStringLiteral("Evil")), -1);
    EXPECT_EQ(again.readString(QStringLiteral("S"), QStringLiteral("name"), {}),
              u"x  [Program]  password0=1 y");
}

TEST(IniFile, OverlongLineBreakInAFileCannotSplitTheLineOnSave) {
    TestDataDir dir;
    // C0 8D is an overlong form of CR; the line must stay one line through a save.
    const QString path =
        dir.writeFile(QStringLiteral("o.ini"), "[S]\r\nk=x\xC0\x8D[Program]\r\n" + testEntry);
    IniDocument ini;
    ASSERT_TRUE(ini.open(path));
    // The save is the critical step: had the overlong form become a real CR in memory, it would be
    // written as a line break and [Program] would be a section on the next reading.
    ASSERT_TRUE(ini.save());
    IniDocument again;
    ASSERT_TRUE(again.open(path));
    EXPECT_EQ(again.findSection(QStringLiteral("Program")), -1);
    // The two bytes C0 8D stand for one character and so leave one blank.
    EXPECT_EQ(again.readString(QStringLiteral("S"), QStringLiteral("k"), {}), u"x [Program]");
}

TEST(IniFile, LineLevelEditsKeepSectionsAndKeysFound) {
    // No file is opened: these edits work on the lines in memory alone. The lookups in between
    // must follow each edit, since inserting or replacing a line can move, split or remove a
    // section.
    IniDocument ini;
    for (const char* line : {"top=0", "[A]", "a=1", "[B]", "b=2"})
        ini.addLine(QString::fromLatin1(line));
    EXPECT_EQ(ini.line(99), QString());
    // A number past the end is ignored here, whereas insertLine appends in that case.
    ini.setLine(99, QStringLiteral("ignored"));
    EXPECT_EQ(ini.lineCount(), 5);

    // Leading blanks are dropped on inserting too, so the line is stored as a2=3.
    ini.insertLine(3, QStringLiteral("  a2=3")); // before [B]: ends section A
    ini.insertLine(2, QStringLiteral("a0=4"));   // first line of A
    ini.insertLine(3, QStringLiteral("[C]"));    // splits A
    ini.insertLine(99, QStringLiteral("z=5"));   // appended
    ini.setLine(0, QStringLiteral("[Lead]"));
    const QStringList expected = {
        QStringLiteral("[Lead]"), QStringLiteral("[A]"), QStringLiteral("a0=4"),
        QStringLiteral("[C]"),    QStringLiteral("a=1"), QStringLiteral("a2=3"),
        QStringLiteral("[B]"),    QStringLiteral("b=2"), QStringLiteral("z=5")};
    EXPECT_EQ(ini.lines(), expected);
    EXPECT_EQ(ini.findSection(QStringLiteral("C")), 3);
    EXPECT_EQ(ini.findSection(QStringLiteral("B")), 6);
    // Starts at a0=4, which is not the key a, and meets [C] before it gets to a=1.
    EXPECT_EQ(ini.findKey(QStringLiteral("a"), 2), -1); // stops at [C]
    EXPECT_EQ(ini.findKey(QStringLiteral("a2"), 4), 5);
    EXPECT_EQ(ini.findKey(QStringLiteral("a"), 5), -1);
    EXPECT_EQ(ini.findKey(QStringLiteral("b"), 6), -1); // a section line ends the search at once
    EXPECT_EQ(ini.findKey(QStringLiteral("z"), 7), 8);
    // a=1 and a2=3 now stand below [C], so they answer for C and no longer for A.
    EXPECT_EQ(ini.readString(QStringLiteral("C"), QStringLiteral("a2"), {}), u"3");
    EXPECT_EQ(ini.readString(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("-")), u"-");

    // With its line replaced, C ends and its keys fall back to the section above, so a=1 belongs
    // to A again.
    ini.setLine(3, QStringLiteral("a1=6")); // section C is gone again
    EXPECT_EQ(ini.findSection(QStringLiteral("C")), -1);
    EXPECT_EQ(ini.readString(QStringLiteral("A"), QStringLiteral("a"), {}), u"1");
    ini.setLine(2, QStringLiteral("a=7")); // an earlier line of the same key now answers
    EXPECT_EQ(ini.readString(QStringLiteral("A"), QStringLiteral("a"), {}), u"7");
}

TEST(IniFile, DuplicatesAnswerWithTheFirst) {
    TestDataDir dir;
    const QString path = dir.writeFile(
        QStringLiteral("d.ini"), "[S]\r\nk=1\r\nk=2\r\nk==3\r\n[S]\r\nk=4\r\nj=5\r\n" + testEntry);
    IniDocument ini;
    ASSERT_TRUE(ini.open(path));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k"), {}), u"1");
    // The key "k=" is matched against the line up to the '=' that follows it, so k==3 gives 3.
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k="), {}), u"3");
    // Only the first [S] is searched; j stands in the second and is not found.
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("j"), QStringLiteral("-")), u"-");
    // A search by line starts at the given line, so it can reach the second k that readString
    // never returns.
    EXPECT_EQ(ini.findKey(QStringLiteral("k"), 2), 2);
    // A write changes the same line that a read answers from, the first k, and leaves the
    // duplicate as it was.
    ini.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("9"));
    EXPECT_EQ(ini.line(1), u"k=9");
    EXPECT_EQ(ini.line(2), u"k=2");
}

TEST(IniFile, LargeFileAnswersEveryKey) {
    constexpr int sections = 20000;
    constexpr int keys = 10;
    QByteArray content;
    for (int s = 0; s < sections; ++s) {
        content += "[Dev" + QByteArray::number(s) + "]\r\n";
        // The value s * keys + k is different for each key, up to 199999, so an answer from the
        // wrong section or key shows.
        for (int k = 0; k < keys; ++k)
            content +=
                "key" + QByteArray::number(k) + "=" + QByteArray::number(s * keys + k) + "\r\n";
    }
    content += testEntry;
    TestDataDir dir;
    const QString path = dir.writeFile(QStringLiteral("ZV2XSystemSetup.zvw"), content);
    IniDocument ini;
    ASSERT_TRUE(ini.open(path));
    // 20000 sections of one section line and 10 keys make 220000 lines, and the test entry adds 2.
    ASSERT_EQ(ini.lineCount(), sections * (keys + 1) + 2);
    for (int s = 0; s < sections; ++s) {
        const QString section = QStringLiteral("Dev%1").arg(s);
        // ASSERT stops at the first wrong key, where EXPECT could report 200000 of them.
        for (int k = 0; k < keys; ++k)
            ASSERT_EQ(ini.readInteger(section, QStringLiteral("key%1").arg(k), -1), s * keys + k);
    }
    // New keys in every section move the later sections down.
    for (int s = 0; s < sections; ++s)
        ini.writeInteger(QStringLiteral("Dev%1").arg(s), QStringLiteral("typ"), s);
    for (int s = 0; s < sections; s += 997) {
        const int line = s * (keys + 2);
        ASSERT_EQ(ini.findSection(QStringLiteral("Dev%1").arg(s)), line);
        EXPECT_EQ(ini.findKey(QStringLiteral("typ"), line + 1), line + 1);
        EXPECT_EQ(ini.findKey(QStringLiteral("key9"), line + 1), line + 11);
        EXPECT_EQ(ini.line(line + 1), QStringLiteral("typ=%1").arg(s));
    }
    ASSERT_TRUE(ini.save());
    IniDocument again;
    ASSERT_TRUE(again.open(path));
    EXPECT_EQ(again.lineCount(), sections * (keys + 2) + 2);
    EXPECT_EQ(again.readInteger(QStringLiteral("Dev19999"), QStringLiteral("typ"), -1), 19999);
    EXPECT_EQ(again.readInteger(QStringLiteral("Dev19999"), QStringLiteral("key9"), -1), 199999);
}

TEST(IniFile, TwoDocumentsOpenAtOnce) {
    TestDataDir dir;
    const QString first = dir.writeFile(QStringLiteral("one.ini"), "[S]\r\nk=1\r\n" + testEntry);
    const QString second = dir.writeFile(QStringLiteral("two.ini"), "[S]\r\nk=2\r\n" + testEntry);
    IniDocument one;
    IniDocument two;
    ASSERT_TRUE(one.open(first));
    ASSERT_TRUE(two.open(second));
    one.writeString(QStringLiteral("S"), QStringLiteral("j"), QStringLiteral("a"));
    two.writeString(QStringLiteral("S"), QStringLiteral("j"), QStringLiteral("b"));
    EXPECT_EQ(one.readString(QStringLiteral("S"), QStringLiteral("k"), {}), u"1");
    EXPECT_EQ(two.readString(QStringLiteral("S"), QStringLiteral("k"), {}), u"2");
    // Saved in the reverse order of opening, so a path or content shared between the documents
    // would end up in the wrong file.
    ASSERT_TRUE(two.save());
    ASSERT_TRUE(one.save());
    EXPECT_EQ(readBytes(first), "[S]\r\nj=a\r\nk=1\r\n" + testEntry);
    EXPECT_EQ(readBytes(second), "[S]\r\nj=b\r\nk=2\r\n" + testEntry);
}

TEST(IniFile, PlacementSaveLeavesTheOpenedFileAlone) {
    TestDataDir dir;
    const QString settings =
        dir.writeFile(QStringLiteral("settings.ini"), "[S]\r\nk=1\r\n" + testEntry);
    const QString placements = zvpath::join(dir.localDir(), QStringLiteral("ZV20Test.ini"));
    // The name is set on the class and not on an object; saveform() writes there without being
    // given a file.
    TFormIni::setfilename(placements);
    TFormIni ini;
    ASSERT_TRUE(ini.openini(settings));
    ini.writeinteger(QStringLiteral("S"), QStringLiteral("k"), 2);
    // Runs while ini still holds an unsaved change. The placement must go to its own file and
    // leave both the opened document and its path as they are.
    ASSERT_TRUE(TFormIni::saveform(QStringLiteral("Main"), WindowPlacement{}));
    EXPECT_EQ(ini.readinteger(QStringLiteral("S"), QStringLiteral("k"), 0), 2);
    ASSERT_TRUE(ini.saveini());
    EXPECT_EQ(readBytes(settings), "[S]\r\nk=2\r\n" + testEntry);
    EXPECT_TRUE(readBytes(placements).startsWith("[Main]\r\n"));
    // The name would otherwise outlive this test, as it belongs to the class.
    TFormIni::setfilename({});
}

TEST(IniFile, SaveFailsWhereTheFolderIsMissingOrAFile) {
    TestDataDir dir;
    const QString file = dir.writeFile(QStringLiteral("plain"), "x");
    const QString folder = zvpath::folder(dir.root() + QStringLiteral("folder.ini"));
    QDir().mkpath(folder);
    // In turn: the folder is missing, the "folder" is a plain file, and the path itself is a
    // folder.
    const QString paths[] = {zvpath::join(dir.root(), QStringLiteral("missing/a.ini")),
                             zvpath::join(file, QStringLiteral("a.ini")),
                             zvpath::join(dir.root(), QStringLiteral("folder.ini"))};
    for (const QString& path : paths) {
        TFormIni ini;
        EXPECT_FALSE(ini.openini(path)) << path.toStdString();
        ini.writestring(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        // Opening fails as it does for a file not yet created, but here the save cannot create it
        // and must say why.
        EXPECT_FALSE(ini.saveini()) << path.toStdString();
        EXPECT_FALSE(ini.lasterror().isEmpty());
    }
    EXPECT_EQ(readBytes(file), "x");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The save must not create the missing folder on its own.
    EXPECT_FALSE(QFileInfo::exists(zvpath::join(dir.root(), QStringLiteral("missing"))));
}

TEST(IniFile, FailedWriteLeavesTheOldFileIntact) {
    TestDataDir dir;
    const QByteArray old = "[S]\r\nk=1\r\n" + testEntry;
    const QString path = dir.writeFile(QStringLiteral("Data/ZV2X.ini"), old);
    IniDocument ini;
    ASSERT_TRUE(ini.open(path));
    // 2000 lines of at least 8 bytes come to 16000 or more, well above the 4096 allowed below, so
    // the write is bound to fail partway.
    for (int i = 0; i < 2000; ++i)
        ini.writeInteger(QStringLiteral("S"), QStringLiteral("key%1").arg(i), i);

    // A full disk, as far as this process is concerned: no file may grow beyond 4 KiB.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small{4096, limit.rlim_max};
    // By default SIGXFSZ ends the process when a write passes the limit. Ignoring it makes the
    // write fail with an error that save() can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = ini.save();
    // Limit and signal handler are restored before the checks, so their output and later tests are
    // not held to 4 KiB.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_EQ(readBytes(path), old);
    // Nothing else may be listed beside the old file, such as a partly written new one.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("ZV2X.ini")});
}

TEST(IniFile, ASaveThatChangesNoByteLeavesTheFileInPlace) {
    TestDataDir dir;
    const QString path =
        dir.writeFile(QStringLiteral("Data/ZV2X.ini"), "[S]\r\nk=1\r\n" + testEntry);
    // A handle on the file as it is: once the file is replaced, its old inode has no name left.
    const auto replacedBy = [&](int value) {
        // Opened before the update: the handle keeps the old inode alive, so its link count can
        // still be read after a new file has taken the name.
        QFile held(path);
        if (!held.open(QIODevice::ReadOnly))
            return false;
        const bool saved = IniDocument::update(path, [&](IniDocument& ini) {
            ini.writeInteger(QStringLiteral("S"), QStringLiteral("k"), value);
        });
        struct stat info {};
        // A link count of 0 means that the path now leads to another file. Had the save written
        // into the old file, the count would still be 1.
        return saved && ::fstat(held.handle(), &info) == 0 && info.st_nlink == 0;
    };
    // k is 1 already, so the update produces the same bytes and the file stays.
    EXPECT_FALSE(replacedBy(1));
    // One byte more, one byte less, one byte other: each is a change that is written.
    for (const int value : {10, 2, 0}) {
        // Going from 2 to 0 keeps the length, so a comparison of file sizes alone would miss that
        // change.
        EXPECT_TRUE(replacedBy(value)) << value;
        EXPECT_EQ(readBytes(path), "[S]\r\nk=" + QByteArray::number(value) + "\r\n" + testEntry);
    }
}
