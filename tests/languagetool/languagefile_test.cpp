/*
 * Checks the language file on disk byte for byte, and how its records go into and out of a
 * LanguageTable. The save tests write a table to a temporary folder and compare the raw bytes with
 * records from recordBytes, so a mistake shared by the program's reader and writer cannot hide.
 * The load and import tests go the other way: they build the bytes by hand, pass them to
 * mergeLanguageRecords or importChanges and look at the cells or the list of changes. Records are
 * ordered by language first and by number second.
 */
#include "apps/tools/languagetool/languagefile.h"
#include "platform/zvpath.h"
#include "tests/languagetool/recordbytes.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// 32 languages * 2048 numbers * 156 bytes a record. Gaps take their full room, so even the nearly
// empty table below gives this size.
constexpr qsizetype fullFileSize = 10223616;
constexpr int deutsch = 1;
constexpr int thai = 9;

// A small table as a translator leaves it: English and Deutsch filled, a few gaps.
LanguageTable smallTable() {
    LanguageTable table;
    table.setCell(0, languageColumn(0), u"English"_s);
    table.setCell(0, languageColumn(deutsch), u"Deutsch"_s);
    table.setCell(5, locationColumn, u"CStrHello"_s);
    table.setCell(5, languageColumn(0), u"Hello"_s);
    table.setCell(5, languageColumn(deutsch), u"Hallo"_s);
    table.setCell(6, languageColumn(0), u"Only English"_s);
    table.setCell(7, languageColumn(deutsch), u"Nur Deutsch"_s);
    table.setCell(8, languageColumn(0), u"Blank"_s);
    table.setCell(8, languageColumn(deutsch), u" "_s);
    // Ten characters more than a record can hold: the location field is bytes 3 to 33 of the
    // record, 31 bytes, and the last of them stays zero as the terminator.
    table.setCell(9, locationColumn, QString(40, u'L'));
    // The highest number. In language 31 its record starts at (31 * 2048 + 2047) * 156 = 10223460
    // and ends exactly at the end of the file.
    table.setCell(2047, languageColumn(0), u"Last"_s);
    return table;
}

// Returns the path even if the save failed: ASSERT needs a function returning void, so EXPECT
// notes the failure and the test goes on.
QString savedFile(const TestDataDir& dir, const LanguageTable& table, const QString& name) {
    const QString path = zvpath::join(dir.dataDir(), name);
    QString reason;
    EXPECT_EQ(saveLanguageFile(path, table, &reason), LanguageFileResult::Done)
        << reason.toStdString();
    return path;
}

TEST(LanguageFileSave, WritesEveryRecordAtItsOffset) {
    TestDataDir dir;
    const QByteArray file = fileContent(savedFile(dir, smallTable(), u"zv20language.zvw"_s));
    ASSERT_EQ(file.size(), fullFileSize);

    struct Expected {
        int language;
        int number;
        QByteArray bytes;
    };
    const Expected expected[] = {
        {0, 0, recordBytes(0, 0, {}, u"English"_s)},
        {deutsch, 0, recordBytes(0, deutsch, {}, u"Deutsch"_s)},
        {0, 5, recordBytes(5, 0, "CStrHello", u"Hello"_s)},
        {deutsch, 5, recordBytes(5, deutsch, "CStrHello", u"Hallo"_s)},
        // Untranslated: the English text, in every language.
        {thai, 5, recordBytes(5, thai, "CStrHello", u"Hello"_s)},
        {deutsch, 6, recordBytes(6, deutsch, {}, u"Only English"_s)},
        // No English text: empty in every language, the Deutsch one included.
        {deutsch, 7, recordBytes(7, deutsch, {}, {})},
        // A single blank counts as no translation.
        {deutsch, 8, recordBytes(8, deutsch, {}, u"Blank"_s)},
        // A location is stored with its first 30 characters.
        {31, 9, recordBytes(9, 31, QByteArray(30, 'L'), {})},
        {31, 2047, recordBytes(2047, 31, {}, u"Last"_s)},
    };
    // Whole records are compared, so the zero bytes that pad location and text count too. Deutsch
    // 5, for example, starts at (1 * 2048 + 5) * 156 = 320268.
    for (const Expected& e : expected)
        EXPECT_EQ(file.mid(recordOffset(e.language, e.number), 156), e.bytes)
            << "language " << e.language << " text " << e.number;

    for (int language = 0; language < 32; ++language)
        for (int number = 0; number < 2048; ++number) {
            const qsizetype at = recordOffset(language, number);
            // The number is stored low byte first: 2047 is FF 07, read as 255 | 7 << 8. The casts
            // keep bytes from 128 up from turning negative where char is signed.
            ASSERT_EQ(uint8_t(file[at]) | uint8_t(file[at + 1]) << 8, number);
            ASSERT_EQ(uint8_t(file[at + 2]), language);
        }
}

// The round trip is stable although the loaded table differs from the first one: Deutsch 6 comes
// back as "Only English", and the test cell of 5 shows 5 where the file has 0. Saving must turn
// both into the same bytes again.
TEST(LanguageFileSave, LoadThenSaveGivesTheSameBytes) {
    TestDataDir dir;
    const QString first = savedFile(dir, smallTable(), u"first.zvw"_s);

    LanguageTable loaded;
    QByteArray bytes;
    ASSERT_EQ(readLanguageFile(first, bytes, nullptr), LanguageFileResult::Done);
    mergeLanguageRecords(loaded, bytes);
    const QString second = savedFile(dir, loaded, u"second.zvw"_s);

    EXPECT_EQ(fileContent(second), fileContent(first));
}

TEST(LanguageFileSave, FailedSaveLeavesTheOldFileAndSaysWhy) {
    TestDataDir dir;
    const QString path = savedFile(dir, smallTable(), u"zv20language.zvw"_s);
    const QByteArray before = fileContent(path);

    LanguageTable changed = smallTable();
    changed.setCell(5, languageColumn(0), u"Changed"_s);
    QString reason;
    {
        // The disk fills up half-way through the new table.
        FileSizeLimit limit(fullFileSize / 2);
        // Half the size is 5111808 bytes, so the write has to break off part-way. ASSERT, because
        // without the limit the save would succeed and the test would show nothing.
        ASSERT_TRUE(limit.set());
        EXPECT_EQ(saveLanguageFile(path, changed, &reason), LanguageFileResult::NotWritten);
    }
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(fileContent(path), before);
    EXPECT_EQ(languageFileMessage(LanguageFileResult::NotWritten), u"Language-file not open!"_s);
}

// Windows-1252 has a byte for ü but none for the two Chinese characters, so 4 is reported and 3 is
// not. The result is still Done: such a location does not make the save fail.
TEST(LanguageFileSave, ReportsLocationsTheCodePageCannotHold) {
    TestDataDir dir;
    LanguageTable table;
    table.setCell(3, locationColumn, u"Menü"_s);
    table.setCell(4, locationColumn, u"菜单"_s);
    std::vector<int> unstorable;
    ASSERT_EQ(
        saveLanguageFile(zvpath::join(dir.dataDir(), u"t.zvw"_s), table, nullptr, &unstorable),
        LanguageFileResult::Done);
    EXPECT_EQ(unstorable, std::vector<int>{4});
}

TEST(LanguageFileLoad, TakesEachRecordIntoItsCells) {
    LanguageTable table;
    // Two cells of language 2 that have no record in the file below. Merging must leave them
    // alone, both in a row the file does not mention (100) and in one it fills partly (3).
    table.setCell(100, languageColumn(2), u"kept"_s);
    table.setCell(3, languageColumn(2), u"kept too"_s);

    QByteArray file;
    file += recordBytes(3, 0, "CStrThree", u"Three"_s);
    file += recordBytes(3, deutsch, "CStrThree", u"Drei"_s, 77);
    // Out of range: taken as language 31 and text 2047.
    file += recordBytes(4, 40, "High", u"Language forty"_s);
    file += recordBytes(3000, 0, "Far", u"Number 3000"_s);
    // A text that fills all 60 units loses the last one.
    file += recordBytes(12, 0, {}, QString(60, u'x'));
    // A torn last record is left alone.
    file += recordBytes(13, 0, {}, u"torn"_s).left(100);

    // Five whole records, 780 bytes, and a tail of 100 bytes, less than the 156 a record needs.
    mergeLanguageRecords(table, file);
    EXPECT_EQ(table.cell(3, locationColumn), u"CStrThree"_s);
    EXPECT_EQ(table.cell(3, languageColumn(0)), u"Three"_s);
    EXPECT_EQ(table.cell(3, englishCopyColumn), u"Three"_s);
    EXPECT_EQ(table.cell(3, languageColumn(deutsch)), u"Drei"_s);
    EXPECT_EQ(table.cell(3, testColumn), u"77"_s); // the last record of the number gives it
    EXPECT_EQ(table.cell(3, languageColumn(2)), u"kept too"_s);
    EXPECT_EQ(table.cell(4, languageColumn(31)), u"Language forty"_s);
    EXPECT_EQ(table.cell(4, englishCopyColumn), QString());
    EXPECT_EQ(table.cell(4, testColumn), u"4"_s); // 0 stands for the number
    EXPECT_EQ(table.cell(2047, languageColumn(0)), u"Number 3000"_s);
    EXPECT_EQ(table.cell(12, languageColumn(0)), QString(59, u'x'));
    EXPECT_EQ(table.cell(13, languageColumn(0)), QString());
    EXPECT_EQ(table.cell(100, languageColumn(2)), u"kept"_s);
}

TEST(LanguageFileLoad, MissingFileIsNotAvailable) {
    TestDataDir dir;
    QByteArray bytes;
    EXPECT_EQ(readLanguageFile(zvpath::join(dir.dataDir(), u"none.zvw"_s), bytes, nullptr),
              LanguageFileResult::NotAvailable);
    EXPECT_EQ(languageFileMessage(LanguageFileResult::NotAvailable),
              u"No language-file available!"_s);
}

TEST(LanguageFileImport, TakesOnlyTheChosenLanguage) {
    LanguageTable table;
    table.setCell(1, languageColumn(0), u"One"_s);
    table.setCell(1, languageColumn(thai), u"old Thai"_s);
    table.setCell(2, languageColumn(thai), u"same"_s);

    QByteArray file;
    file += recordBytes(1, 0, "Loc", u"Other English"_s);
    file += recordBytes(1, thai, "Loc", u"หนึ่ง"_s);
    file += recordBytes(2, thai, "Loc", u"same"_s);
    file += recordBytes(3, deutsch, "Loc", u"Drei"_s);
    file += recordBytes(4, thai, "Loc", u"สี่"_s);

    // Two of the five records become changes. The English and the Deutsch one belong to other
    // languages, and number 2 already has the same text. Number 4 was empty, so any text for it is
    // a change.
    const CellChanges changes = importChanges(table, file, thai);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].row, 1);
    EXPECT_EQ(changes[0].column, languageColumn(thai));
    EXPECT_EQ(changes[0].before, u"old Thai"_s);
    EXPECT_EQ(changes[0].after, u"หนึ่ง"_s);
    EXPECT_EQ(changes[1].row, 4);
    EXPECT_EQ(changes[1].after, u"สี่"_s);
}

} // namespace
