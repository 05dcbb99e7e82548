/*
 * Checks the language table from both ends: TLanguage reading it, and the writer, source parser
 * and generator program producing it. The reader tests build raw records in memory, write them as
 * a file into a temporary folder, load one language code and then look at the texts, the loaded
 * state and the notices given. The writer tests compare records byte for byte or send a written
 * table back through TLanguage. Texts survive a failed load, so a test has to load something good
 * before it can show that a failure kept it.
 */
#include "shared/services/language.h"
#include "shared/services/languagetablewriter.h"

#include "platform/zvpath.h"
#include "tests/support/testdatadir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The local folder and the program folder both use this name, so only the folder tells the two
// copies apart.
const QString fileName = QStringLiteral("zv20language.zvw");

// Builds one raw table record. The struct starts zeroed, so a text under 60 units ends in a zero
// unit, while one of 60 or more fills the field and leaves no terminator. The reader test for
// unterminated texts depends on that.
langrecord record(int number, int language, const QString& text) {
    langrecord r{};
    r.textnr = uint16_t(number);
    r.language = uint8_t(language);
    std::memcpy(r.text, text.utf16(),
                std::min<std::size_t>(std::size_t(text.size()), 60) * sizeof(char16_t));
    return r;
}

// A table file is nothing but the record structs one after another, with no header, so the file
// size is a multiple of the record size unless a test cuts it.
QByteArray bytes(const std::vector<langrecord>& records) {
    QByteArray file;
    for (const langrecord& r : records)
        file.append(reinterpret_cast<const char*>(&r), sizeof r);
    return file;
}

// A language folder of its own in a temporary plant PC, with a TLanguage pointed at it and a
// program folder of its own beside it.
class LanguageFile : public ::testing::Test {
  protected:
    // Nothing is loaded here. A test first writes its file and then calls loadlanguage, which
    // reads whatever is in the folder at that moment.
    void SetUp() override {
        language.setNoticeHandler([this](const QString& text) { notices.append(text); });
        language.setlangdir(dir.localDir());
        language.setProgramFolder(programFolder);
    }
    // Puts the table where localDir points and returns its full path, which the notice about a
    // faulty table is expected to name. A second call replaces the file, and tests with several
    // cases rely on that.
    QString write(const QByteArray& content) {
        return dir.writeFile(QStringLiteral("Public/Velmora/Zelva2x/") + fileName, content);
    }
    QString writeProgramCopy(const QByteArray& content) {
        return dir.writeFile(QStringLiteral("bin/") + fileName, content);
    }

    TestDataDir dir;
    // Built from dir, so it has to stay declared after it: members are initialised in declaration
    // order.
    const QString programFolder = dir.root() + u"bin/"_s;
    TLanguage language;
    QStringList notices;
};

// Negative numbers go to the last entry too, not to entry 0. Entry 2046 has a text of its own to
// show that the last valid neighbours are not mixed up.
TEST_F(LanguageFile, NumbersPastTheTableGiveTheLastEntry) {
    write(bytes({record(2046, 0, u"before"_s), record(2047, 0, u"last"_s)}));
    language.loadlanguage(0);
    for (int number : {2047, 2048, 65535, -1, INT_MAX, INT_MIN})
        EXPECT_EQ(language.gettext(number), u"last"_s) << number;
    EXPECT_EQ(language.gettext(2046), u"before"_s);
}

// All 60 units are filled, so the reader has no terminator to find. It gives 59 units, as the last
// one is reserved for the terminator.
TEST_F(LanguageFile, TextWithoutTerminatorLosesItsLastUnit) {
    const QString full(60, u'x');
    write(bytes({record(7, 0, full)}));
    language.loadlanguage(0);
    EXPECT_EQ(language.gettext(7), QString(59, u'x'));
}

// Bytes that no language tool wrote, the same on every run.
QByteArray noise(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // The start value must not be zero: shifts and xors turn zero into zero again, and every byte
    // would come out the same.
    uint32_t state = 0x2545F491u;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = char(state >> 24);
    }
    return bytes;
}

// Each local table here is unusable for code 1 in a different way, and the load has to succeed
// from the program folder with a single notice that names the local file.
TEST_F(LanguageFile, LocalTableThatCannotServeGivesWayToTheProgramFolderCopy) {
    std::vector<langrecord> good;
    for (int i = 0; i < 4; ++i)
        good.push_back(record(i, 1, QStringLiteral("Text %1").arg(i)));
    struct Case {
        const char* name;
        QByteArray local;
    };
    // The sizes matter. With records of 156 bytes, 5000 bytes are 32 records and 8 bytes over. The
    // cut table still has three whole records of the wanted language, yet it is refused as a whole
    // instead of giving texts 0 to 2. The last case has a sound size but only codes 0 and 2.
    const Case cases[] = {
        {"zero length", {}},
        {"random bytes", noise(5000)},
        {"a partial last record", bytes(good).left(156 * 3 + 10)},
        {"one partial record", bytes(good).left(10)},
        {"whole records of other languages only",
         bytes({record(1, 0, u"One"_s), record(2, 2, u"Deux"_s)})},
    };
    const QDateTime shipped = QDateTime::currentDateTime().addDays(-30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The damaged copy is newer, as one written after the program folder's always is.
        QFile program(writeProgramCopy(bytes(good)));
        // setFileTime needs an open file. ReadWrite keeps the contents, where WriteOnly alone
        // would empty the copy that the load is to fall back on.
        ASSERT_TRUE(program.open(QIODevice::ReadWrite));
        ASSERT_TRUE(program.setFileTime(shipped, QFileDevice::FileModificationTime));
        const QString local = write(c.local);
        // A new object for each case, since texts and the memory of a fault already told outlast a
        // load. Sharing one would let the texts of an earlier case hide a failure.
        TLanguage fresh;
        QStringList told;
        fresh.setNoticeHandler([&told](const QString& text) { told.append(text); });
        fresh.setlangdir(dir.localDir());
        fresh.setProgramFolder(programFolder);

        fresh.loadlanguage(1);
        EXPECT_TRUE(fresh.isloaded());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(fresh.gettext(i), QStringLiteral("Text %1").arg(i));
        // Has to stop the test when it fails, because front() on an empty list is not allowed.
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.front().contains(QDir::toNativeSeparators(local)))
            << told.front().toStdString();
        EXPECT_TRUE(told.front().contains(u"program folder"_s)) << told.front().toStdString();

        // The same fault again, as the chooser's next load finds it, is not told twice.
        fresh.loadlanguage(1);
        EXPECT_TRUE(fresh.isloaded());
        EXPECT_EQ(told.size(), 1);
    }
}

TEST_F(LanguageFile, MendedLocalTableIsReadAgainAndANewFaultTold) {
    writeProgramCopy(bytes({record(1, 0, u"spare"_s)}));
    write(QByteArray());
    language.loadlanguage(0);
    EXPECT_EQ(language.gettext(1), u"spare"_s);
    write(bytes({record(1, 0, u"local"_s)}));
    language.loadlanguage(0);
    EXPECT_EQ(language.gettext(1), u"local"_s);
    // The good load adds no notice, but it ends the earlier fault. The same emptiness afterwards
    // therefore counts as new and brings the second notice.
    EXPECT_EQ(notices.size(), 1);
    write(QByteArray());
    language.loadlanguage(0);
    EXPECT_EQ(language.gettext(1), u"spare"_s);
    EXPECT_EQ(notices.size(), 2);
}

TEST_F(LanguageFile, NoTableThatServesFailsTheLoadAndKeepsTheTexts) {
    write(bytes({record(1, 0, u"One"_s)}));
    language.loadlanguage(0);
    ASSERT_TRUE(language.isloaded());

    struct Case {
        const char* name;
        QByteArray local;
        // No value means that no program copy exists, while an empty array means a copy of zero
        // length. The two are different cases for the load.
        std::optional<QByteArray> program;
    };
    const Case cases[] = {
        {"both empty", {}, QByteArray()},
        {"local cut short, no program copy", bytes({record(1, 0, u"x"_s)}).left(100), {}},
        {"neither holds the language", bytes({record(1, 1, u"Eins"_s)}),
         bytes({record(1, 2, u"Un"_s)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.local);
        // Takes away the copy left by the case before, which would otherwise stand in for the
        // missing one. Removing a file that is not there just returns false.
        QFile::remove(programFolder + fileName);
        if (c.program)
            writeProgramCopy(*c.program);
        notices.clear();
        language.loadlanguage(0);
        EXPECT_FALSE(language.isloaded());
        // The whole list is compared, so a notice about falling back to the program folder would
        // fail the test as well.
        EXPECT_EQ(notices, QStringList{u"No language-file available!"_s});
        EXPECT_EQ(language.gettext(1), u"One"_s);
    }
}

// With both folders the same, the spare would be the faulty file itself. The load fails with the
// plain notice and does not claim to use another copy. The 400 bytes are two records and 88 bytes
// over.
TEST_F(LanguageFile, TableInTheProgramFolderItselfHasNoSpare) {
    language.setlangdir(programFolder);
    writeProgramCopy(noise(400));
    language.loadlanguage(0);
    EXPECT_FALSE(language.isloaded());
    EXPECT_EQ(notices, QStringList{u"No language-file available!"_s});
}

// The English record between the German ones must be skipped without ending the scan. Number 5000
// lands in entry 2047, and of two records with the same number the later one wins.
TEST_F(LanguageFile, ScansEveryRecordOfTheCodeInFileOrder) {
    write(bytes({
        record(1, 1, u"Eins"_s),
        record(1, 0, u"One"_s),
        record(5000, 1, u"clamped"_s),
        record(2, 1, u"Zwei"_s),
        record(2, 1, u"Zwei, later"_s),
    }));
    language.loadlanguage(1);
    EXPECT_TRUE(language.isloaded());
    EXPECT_EQ(language.gettext(1), u"Eins"_s);
    EXPECT_EQ(language.gettext(2), u"Zwei, later"_s);
    EXPECT_EQ(language.gettext(2047), u"clamped"_s);
    EXPECT_TRUE(language.gettext(3).isEmpty());
    EXPECT_TRUE(notices.isEmpty());
}

// A load overwrites only the entries it finds records for and does not clear the table first, so
// text 2 stays English after the switch to code 1.
TEST_F(LanguageFile, EntriesTheCodeLacksKeepTheirTexts) {
    write(bytes({record(1, 0, u"One"_s), record(2, 0, u"Two"_s), record(1, 1, u"Eins"_s)}));
    language.loadlanguage(0);
    language.loadlanguage(1);
    EXPECT_EQ(language.gettext(1), u"Eins"_s);
    EXPECT_EQ(language.gettext(2), u"Two"_s);
}

TEST_F(LanguageFile, MissingFileGivesTheNoticeAndKeepsTheTexts) {
    write(bytes({record(1, 0, u"One"_s)}));
    language.loadlanguage(0);
    ASSERT_TRUE(language.isloaded());

    QFile::remove(zvpath::join(dir.localDir(), fileName));
    language.loadlanguage(0);
    EXPECT_FALSE(language.isloaded());
    EXPECT_EQ(notices, QStringList{u"No language-file available!"_s});
    EXPECT_EQ(language.gettext(1), u"One"_s);

    // A folder of that name cannot be read either.
    QDir().mkpath(zvpath::join(dir.localDir(), fileName));
    language.loadlanguage(0);
    EXPECT_FALSE(language.isloaded());
    // The notice is given again for the second failed load.
    EXPECT_EQ(notices.size(), 2);
    EXPECT_EQ(language.gettext(1), u"One"_s);
}

// Even setting the same folder again drops the loaded state, but the texts stay usable until the
// next load.
TEST_F(LanguageFile, SetlangdirForgetsTheLoad) {
    write(bytes({record(1, 0, u"One"_s)}));
    language.loadlanguage(0);
    ASSERT_TRUE(language.isloaded());
    language.setlangdir(dir.localDir());
    EXPECT_FALSE(language.isloaded());
    EXPECT_EQ(language.gettext(1), u"One"_s);
}

TEST_F(LanguageFile, SetlanguageTakesOnlyOfferedCodes) {
    // Text 0 differs in every code, so reading it back tells which language was really loaded.
    // Code 3 has a record too, which shows that it is turned down for not being offered and not
    // for lacking texts.
    std::vector<langrecord> records;
    for (int code = 0; code < languageCount; ++code)
        records.push_back(record(0, code, QStringLiteral("language %1").arg(code)));
    write(bytes(records));

    struct Case {
        int code;
        uint8_t current;
        const char16_t* item;
    };
    // 267 is 256 + 11 and would pass as Italian if it were cut to a byte before the check. Code 3
    // comes right after 16, so the result 0 means a return to English, not the previous language
    // being kept.
    const Case cases[] = {
        {11, 11, u"Italiano"}, {4, 4, u"Chinese 中国"}, {16, 16, u"Korean"}, {3, 0, u"English"},
        {200, 0, u"English"},  {267, 0, u"English"},    {-1, 0, u"English"}, {0, 0, u"English"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(language.setlanguage(c.code), c.current) << c.code;
        EXPECT_EQ(language.getlanguage(), c.current) << c.code;
        EXPECT_TRUE(language.isloaded()) << c.code;
        EXPECT_EQ(language.gettext(0), QStringLiteral("language %1").arg(c.current)) << c.code;
        EXPECT_EQ(QString::fromUtf16(languageChoices[std::size_t(language.choiceindex())].name),
                  QString::fromUtf16(c.item))
            << c.code;
    }
}

TEST(LanguageChoices, SelectionSetsTheCurrentCode) {
    TLanguage language;
    // The index is a position in the choice list, not a code: 11 as an index gives code 16, while
    // code 11 sits at index 3. Indexes outside the list give 0. No folder is set, so the current
    // code does not depend on a successful load.
    const std::pair<int, uint8_t> cases[] = {{3, 11}, {11, 16}, {0, 0}, {-1, 0}, {12, 0}};
    for (const auto& [index, code] : cases) {
        language.selectchoice(index);
        EXPECT_EQ(language.getlanguage(), code) << index;
    }
}

// Holds one example of each rule of the writer: a blank translation (2), a text without English
// (3), a location with a letter beyond ASCII (1) and one too long for its field (2).
LanguageTableSource sampleSource() {
    LanguageTableSource source;
    source.texts[0] = {{0, u"English"_s}, {1, u"Hello"_s}, {2, u"Two"_s}, {2047, u"Last"_s}};
    source.texts[1] = {{0, u"Deutsch"_s}, {1, u"Hallo"_s}, {2, u" "_s}, {3, u"Nur Deutsch"_s}};
    source.locations = {{1, u"Greeting Äbc"_s}, {2, QString(40, u'L')}};
    return source;
}

TEST(LanguageTableWriter, WritesEveryLanguageCompleteInNumberOrder) {
    const QByteArray table = buildLanguageTable(sampleSource());
    // 32 languages of 2048 texts at 156 bytes each, written in full even though the source has
    // just two languages and a few numbers.
    ASSERT_EQ(table.size(), 10223616);
    for (int language : {0, 1, 17, 31})
        for (int number : {0, 1, 2047}) {
            langrecord r;
            // The place follows from language and number alone: language 1, text 1 is record 2049,
            // at byte 319644. Copying into a struct avoids reading it through a pointer that may
            // not be aligned.
            std::memcpy(&r, table.constData() + (language * 2048 + number) * 156, sizeof r);
            EXPECT_EQ(r.textnr, number);
            EXPECT_EQ(r.language, language);
            EXPECT_EQ(r.testvalue, 0);
        }
    langrecord r;
    std::memcpy(&r, table.constData() + 1 * 156, sizeof r);
    // The location is stored with one byte per character. The literal is split because b and c are
    // hex digits and would be taken into the \x escape.
    EXPECT_EQ(QByteArray(r.location), QByteArray("Greeting \xC4"
                                                 "bc"));
    std::memcpy(&r, table.constData() + 2 * 156, sizeof r);
    // 40 characters are cut to 30, with a terminator behind them.
    EXPECT_EQ(QByteArray(r.location), QByteArray(30, 'L'));
}

TEST(LanguageTableWriter, RoundTripThroughTheReader) {
    TestDataDir dir;
    QString error;
    ASSERT_TRUE(writeLanguageTable(zvpath::join(dir.localDir(), fileName), sampleSource(), &error))
        << error.toStdString();

    // One object serves all cases although texts outlast a load. The written table has a record
    // for every number in every language, empty ones included, so each load replaces all the
    // earlier texts.
    TLanguage language;
    language.setlangdir(dir.localDir());
    struct Case {
        uint8_t code;
        int number;
        QString text;
    };
    const Case cases[] = {
        {0, 1, u"Hello"_s},    {1, 0, u"Deutsch"_s},
        {1, 1, u"Hallo"_s},    {1, 2, u"Two"_s}, // a blank translation takes the English text
        {1, 3, QString()},                       // a text without English is empty everywhere
        {16, 1, u"Hello"_s},                     // an untranslated language reads English
        {16, 5000, u"Last"_s}, {31, 2, u"Two"_s},
    };
    for (const Case& c : cases) {
        language.loadlanguage(c.code);
        EXPECT_TRUE(language.isloaded());
        EXPECT_EQ(language.gettext(c.number), c.text) << int(c.code) << " " << c.number;
    }
}

TEST(LanguageTableWriter, CutsLongTextsWithoutSplittingASurrogatePair) {
    LanguageTableSource source;
    const QString pair = QString::fromUtf16(u"\U0001F600");
    // The second text has 61 units: 58 letters, the pair in units 59 and 60, then c. A plain cut
    // at 59 would keep half of the pair, so the writer stops at 58.
    source.texts[0] = {{1, QString(70, u'a')}, {2, QString(58, u'b') + pair + u"c"_s}};
    EXPECT_EQ(QString::fromUtf16(buildLanguageRecord(source, 1, 0).text), QString(59, u'a'));
    EXPECT_EQ(QString::fromUtf16(buildLanguageRecord(source, 2, 0).text), QString(58, u'b'));
}

// The writer does not create the missing folder; it returns false and fills in the error text.
TEST(LanguageTableWriter, UnwritableFolderIsReported) {
    TestDataDir dir;
    QString error;
    EXPECT_FALSE(writeLanguageTable(zvpath::join(dir.root(), u"missing/"_s + fileName),
                                    LanguageTableSource{}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(LanguageTextSource, ReadsTextsAndEscapes) {
    // Covers a byte order mark, both line endings, a comment and lines of nothing but blanks. Two
    // backslashes in the file stand for one, and each of them is doubled again in this literal.
    const LanguageTextSource source = parseLanguageTextSource("\xEF\xBB\xBF# comment\r\n"
                                                              "\n"
                                                              "   \t \n"
                                                              "0\tEnglish\r\n"
                                                              "11\tOK\n"
                                                              "12\tline one\\nline two\n"
                                                              "13\tC:\\\\plant\\\\\n"
                                                              "14\t\n"
                                                              "15\tends with blank \n"
                                                              "2047\tTür 中\n");
    EXPECT_TRUE(source.errors.empty());
    // Number 14 must be present with an empty text, since the maps are compared by key as well.
    // The trailing blank of 15 belongs to the text.
    const LanguageTextMap expected{
        {0, u"English"_s},      {11, u"OK"_s},   {12, u"line one\nline two"_s},
        {13, u"C:\\plant\\"_s}, {14, QString()}, {15, u"ends with blank "_s},
        {2047, u"Tür 中"_s},
    };
    EXPECT_EQ(source.texts, expected);
}

TEST(LanguageTextSource, ReportsEveryFaultyLine) {
    const QByteArray content = "# texts\n"
                               "1\tfine\n"
                               "2 no tab\n"
                               "2048\ttoo far\n"
                               "x1\tnot a number\n"
                               "\tno number\n"
                               "3\tbad \\t escape\n"
                               "4\tlone backslash \\\n"
                               "5\t" +
                               QByteArray(60, 'y') +
                               "\n"
                               "1\tagain\n"
                               "6\t\xFF\xFE\n"
                               "7\t" +
                               QByteArray(58, 'z') + "\\n\n";
    const LanguageTextSource source = parseLanguageTextSource(content);
    std::vector<int> lines;
    for (const LanguageSourceError& error : source.errors)
        lines.push_back(error.line);
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // For the repeated number 1 the first text stays and the later line is the error, the opposite
    // of the table reader, where the later record wins.
    EXPECT_EQ(source.texts, (LanguageTextMap{{1, u"fine"_s}, {7, QString(58, u'z') + u"\n"_s}}));
}

TEST(LanguageTextSource, MissingFileIsAnError) {
    TestDataDir dir;
    const LanguageTextSource source = readLanguageTextSource(dir.root() + u"none.txt"_s);
    ASSERT_EQ(source.errors.size(), 1u);
    EXPECT_EQ(source.errors[0].line, 0);
}

// The generator the build runs, on sources of our own.
class Generator : public ::testing::Test {
  protected:
    // Runs the generator on the given English source and returns its exit code, or -1 if it
    // crashed. Its error output is kept in errors for the test to examine.
    int run(const QByteArray& english) {
        const QString source = dir.writeFile(u"english.txt"_s, english);
        QProcess generator;
        generator.start(QStringLiteral(ZELVA_LANGUAGE_GENERATOR), {source, output});
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns int.
        EXPECT_TRUE(generator.waitForFinished(60000));
        errors = QString::fromLocal8Bit(generator.readAllStandardError());
        return generator.exitStatus() == QProcess::NormalExit ? generator.exitCode() : -1;
    }

    TestDataDir dir;
    const QString output = dir.root() + u"bin/zv20language.zvw"_s;
    QString errors;
};

// Only an English source is passed in, so the language names in text 0 of the other codes come
// from the generator. A number without English text is written as # and the number, which makes
// the gap visible in the program.
TEST_F(Generator, MissingTextsAreMarkedAndLanguagesNamed) {
    ASSERT_EQ(run("0\tEnglish\n11\tOK\n"), 0) << errors.toStdString();
    EXPECT_EQ(QFileInfo(output).size(), 10223616);

    TLanguage language;
    language.setlangdir(dir.root() + u"bin/"_s);
    language.loadlanguage(0);
    EXPECT_EQ(language.gettext(0), u"English"_s);
    EXPECT_EQ(language.gettext(11), u"OK"_s);
    EXPECT_EQ(language.gettext(5), u"#5"_s);
    EXPECT_EQ(language.gettext(2047), u"#2047"_s);
    language.loadlanguage(1);
    EXPECT_EQ(language.gettext(0), u"Deutsch"_s);
    EXPECT_EQ(language.gettext(11), u"OK"_s);
    // loadlanguage takes code 3 as it is, whereas setlanguage would turn it into English because
    // it is not offered.
    language.loadlanguage(3);
    EXPECT_EQ(language.gettext(0), u"Slovak"_s);
}

TEST_F(Generator, TooLongTextFailsWithItsLine) {
    EXPECT_EQ(run("0\tEnglish\n\n5\t" + QByteArray(60, 'x') + "\n"), 1);
    EXPECT_TRUE(errors.contains(u"english.txt:3:"_s)) << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST(GeneratedTable, ProgramFolderHoldsTheEnglishTable) {
    const QString path = QStringLiteral(ZELVA_GENERATED_LANGUAGE_TABLE);
    ASSERT_EQ(QFileInfo(path).size(), 10223616);
    TLanguage language;
    language.setNoticeHandler([](const QString&) {});
    // This folder comes without a trailing separator, unlike the one in the generator test, and
    // both forms have to work. No loadlanguage call follows, as setlanguage loads the table
    // itself.
    language.setlangdir(QFileInfo(path).absolutePath());
    EXPECT_EQ(language.setlanguage(0), 0);
    EXPECT_TRUE(language.isloaded());
    EXPECT_EQ(language.gettext(0), u"English"_s);
}

} // namespace
