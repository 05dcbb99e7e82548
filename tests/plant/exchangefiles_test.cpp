/*
 * Checks the text files through which the main program and its partner exchange data: a request
 * file with one sample request, an out file with a section for each mixer, and a bottle list with
 * a section for each bottle number. The main program posts a request, the partner reads it,
 * handles it and clears it by handing back what it read, so a request posted meanwhile is not
 * lost. Files are written in Windows-1252, while an older UTF-8 form is still read and is
 * converted by the next write. Many checks compare exact bytes, because the layout itself is what
 * the two sides agree on.
 */
#include "shared/plant/exchangefiles.h"

#include "tests/support/capturedwarnings.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>

#include <atomic>
#include <thread>

using namespace exchangefiles;

namespace {

class ExchangeFilesTest : public ::testing::Test {
  protected:
    TestDataDir dir;
    QString inPath() const { return inFilePath(dir.localDir()); }
    QString outPath() const { return outFilePath(dir.localDir()); }
};

// All times fall on 7 March 2024, so the tests can spell out the expected text as 07.03.2024.
QDateTime at(int hour, int minute, int second) {
    return QDateTime(QDate(2024, 3, 7), QTime(hour, minute, second));
}

} // namespace

TEST_F(ExchangeFilesTest, NamesTheFilesAndSectionsExactly) {
    EXPECT_EQ(inPath(), dir.localDir() + "dravik_in.zvw");
    EXPECT_EQ(outPath(), dir.localDir() + "dravik_out.zvw");
    EXPECT_EQ(bottleListPath(dir.dataDir()), dir.dataDir() + "dravik_TBH_List.zvw");
    // Bottle numbers appear as four upper-case hex digits, padded with zeros: 0x12ab becomes 12AB
    // and 0x0a becomes 000A.
    EXPECT_EQ(bottleSection(0x12ab), "bottle12AB");
    EXPECT_EQ(bottleText(0x0a), "000A");
    // The order of the keys is the order of the values in a batch: values[0] belongs to CHAR_ID,
    // values[7] to DATUM_AENDERUNG.
    EXPECT_EQ(batchKeys().front(), "CHAR_ID");
    EXPECT_EQ(batchKeys().back(), "DATUM_AENDERUNG");
}

TEST(ExchangeTimeText, ReadsTheRegionalFormsAndRefusesOthers) {
    struct Case {
        const char* text;
        std::optional<QDateTime> expected;
    };
    // Blanks around the text are ignored, and missing seconds or a missing time count as zero.
    // Another order of the date parts, a day the month does not have and an empty text give no
    // value at all.
    const Case cases[] = {
        {"07.03.2024 14:05:09", at(14, 5, 9)}, {" 07.03.2024 14:05 ", at(14, 5, 0)},
        {"07.03.2024", at(0, 0, 0)},           {"2024-03-07 14:05:09", std::nullopt},
        {"31.02.2024 10:00:00", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseTime(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_EQ(formatTime(at(9, 8, 7)), "07.03.2024 09:08:07");
    EXPECT_EQ(parseTime(formatTime(at(23, 59, 58))), at(23, 59, 58));
}

TEST_F(ExchangeFilesTest, BatchDataKeepsOtherMixersAndMarksEmptyValues) {
    QString error;
    MixerBatch old{"OLD", {"1", "2", "3", "4", "5", "6", "7", "8"}};
    ASSERT_TRUE(writeBatchData(outPath(), {old}, &error)) << error.toStdString();

    // Only M1 is passed here; the section OLD from the first write has to survive, so a write
    // merges into the file and does not replace it.
    MixerBatch m1{"M1", {"42", "", "A-7", "P1", "2", "0", "Zement", "07.03.2024 14:05:09"}};
    ASSERT_TRUE(writeBatchData(outPath(), {m1}, &error)) << error.toStdString();

    EXPECT_EQ(readBatchData(outPath(), "OLD"), old.values);
    const BatchValues read = readBatchData(outPath(), "M1");
    EXPECT_EQ(read[0], "42");
    // An empty value is stored as a marker and read back as that marker, not as an empty string,
    // so a reader has to compare with "- - -" to find it.
    EXPECT_EQ(read[1], "- - -");
    EXPECT_EQ(read[6], "Zement");
    EXPECT_EQ(read[7], "07.03.2024 14:05:09");
    const QString text = QString::fromUtf8(fileContent(outPath()));
    EXPECT_TRUE(text.contains("[M1]\r\nCHAR_ID=42\r\nDVK_CHAR_NR=- - -\r\nAUF_NR=A-7\r\n"));
}

TEST_F(ExchangeFilesTest, RequestRoundTripAndSendFlagForms) {
    QString error;
    // A file that does not exist yet is no error: it reads as a request with the bottle "---" that
    // is not pending.
    EXPECT_EQ(readSampleRequest(inPath(), &error), (SampleRequest{"---", "", false}));

    ASSERT_TRUE(writeSampleRequest(inPath(), 0x1234, at(10, 0, 1), &error));
    EXPECT_EQ(readSampleRequest(inPath(), &error),
              (SampleRequest{"1234", "07.03.2024 10:00:01", true}));

    struct Case {
        const char* send;
        bool pending;
    };
    // Any number other than 0 counts as pending, and so does the word True; other words and an
    // empty value do not. The time "x" does no harm, as it is kept as text and not parsed.
    for (const Case c : {Case{"1", true}, Case{"0", false}, Case{"2", true}, Case{"-1", true},
                         Case{"True", true}, Case{"no", false}, Case{"", false}}) {
        // writeFile takes a path relative to the root of the test directory, so the root is cut
        // off the full path.
        dir.writeFile(inPath().mid(dir.root().size()),
                      QByteArray("[probe]\r\nbottle=0001\r\ntime=x\r\nsend=") + c.send + "\r\n");
        const auto request = readSampleRequest(inPath(), &error);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->send, c.pending) << c.send;
        EXPECT_EQ(request->bottle, "0001");
    }
}

TEST_F(ExchangeFilesTest, ClearsOnlyTheRequestThatWasHandled) {
    QString error;
    ASSERT_TRUE(writeSampleRequest(inPath(), 0x0001, at(10, 0, 0), &error));
    const SampleRequest handled = *readSampleRequest(inPath(), &error);

    // The main program posts the next bottle while the first is being booked.
    ASSERT_TRUE(writeSampleRequest(inPath(), 0x0002, at(10, 0, 5), &error));
    // The file now holds bottle 0002, not the handled 0001, so nothing is changed and the new
    // request stays pending.
    EXPECT_EQ(clearSampleRequest(inPath(), handled, &error), ClearResult::Replaced);
    EXPECT_TRUE(readSampleRequest(inPath(), &error)->send);

    const SampleRequest second = *readSampleRequest(inPath(), &error);
    EXPECT_EQ(clearSampleRequest(inPath(), second, &error), ClearResult::Cleared);
    const SampleRequest after = *readSampleRequest(inPath(), &error);
    // Clearing resets the send flag and leaves the bottle in place, so the last request can still
    // be read.
    EXPECT_FALSE(after.send);
    EXPECT_EQ(after.bottle, "0002");
}

// A request is the handled one only when both bottle and time match: the same bottle sent again
// later, or another bottle arriving in the same second, stays pending.
TEST_F(ExchangeFilesTest, RequestDifferingInBottleOrTimeAloneIsNotCleared) {
    struct Case {
        const char* what;
        uint16_t bottle;
        QDateTime time;
    };
    const Case cases[] = {
        {"only the time differs", 0x0001, at(10, 0, 5)},
        {"only the bottle differs", 0x0002, at(10, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        ASSERT_TRUE(writeSampleRequest(inPath(), 0x0001, at(10, 0, 0), &error));
        const SampleRequest handled = *readSampleRequest(inPath(), &error);
        ASSERT_TRUE(writeSampleRequest(inPath(), c.bottle, c.time, &error));
        const SampleRequest posted = *readSampleRequest(inPath(), &error);
        EXPECT_EQ(clearSampleRequest(inPath(), handled, &error), ClearResult::Replaced);
        // Replaced must also mean untouched: the posted request is read back whole, and the raw
        // text still carries its flag.
        EXPECT_EQ(readSampleRequest(inPath(), &error), posted);
        EXPECT_TRUE(posted.send);
        EXPECT_TRUE(QString::fromLatin1(fileContent(inPath())).contains("send=1"));
    }
}

TEST_F(ExchangeFilesTest, ClearingWaitsForTheLockAndFailsWithoutIt) {
    QString error;
    ASSERT_TRUE(writeSampleRequest(inPath(), 0x0001, at(10, 0, 0), &error));
    const SampleRequest handled = *readSampleRequest(inPath(), &error);

    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // The lock lives inside the thread and is released when the thread function returns. Both
    // flags are atomic because each is written by one thread and polled by the other.
    std::thread other([&] {
        const ExchangeLock lock(inPath());
        held = lock.isLocked();
        while (!release)
            std::this_thread::yield();
    });
    while (!held)
        std::this_thread::yield();
    // With a wait of 0 the second lock gives up at once instead of waiting for the holder.
    const ExchangeLock blocked(inPath(), 0);
    EXPECT_FALSE(blocked.isLocked());
    release = true;
    // After the join the other lock is gone for certain, so clearing can take it.
    other.join();
    EXPECT_EQ(clearSampleRequest(inPath(), handled, &error), ClearResult::Cleared);
}

TEST_F(ExchangeFilesTest, BottleListRoundTripAndMissingKeysReadEmpty) {
    QString error;
    BottleRecord record{"M1",
                        "07.03.2024 09:00:00",
                        {"42", "DV-1", "A-7", "P1", "2", "0", "Zement", "06.03.2024 08:00:00"}};
    // The number goes in as 0x1234 but is looked up by its text "1234", the form in which the
    // request file carries it.
    ASSERT_TRUE(writeBottle(bottleListPath(dir.dataDir()), 0x1234, record, &error));
    const auto read = readBottle(bottleListPath(dir.dataDir()), "1234", &error);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->mixerId, "M1");
    EXPECT_EQ(read->sampledAt, "07.03.2024 09:00:00");
    EXPECT_EQ(read->values, record.values);

    // An unknown bottle still gives a record, with empty fields. Having a result is therefore no
    // proof that the bottle is listed; an empty mixerId shows that it is not.
    const auto missing = readBottle(bottleListPath(dir.dataDir()), "9999", &error);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->mixerId.isEmpty());
    EXPECT_TRUE(missing->values[0].isEmpty());
}

namespace {

// Entry that marks a file as the older UTF-8 form. Without it a file is read as Windows-1252,
// whatever its bytes look like.
const QByteArray storeFormatEntry =
    "[FormatCheck]\r\nTestString=TestString-\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F-\xE4\xB8\xAD\xE5\x9B"
    "\xBD\r\n";

// The euro sign matters here: Windows-1252 has it at 0x80, Latin-1 does not have it at all, so it
// tells the two apart where the umlauts, equal in both, cannot.
BottleRecord bottleWithUmlauts() {
    return {"M\u00e4", // Mä
            "07.03.2024 09:00:00",
            {"42", "DV-1", "A-7", "P1", "2", "0", "Ma\u00df \u20ac5", "06.03.2024 08:00:00"}};
}

} // namespace

TEST_F(ExchangeFilesTest, BottleListAndRequestAreWrittenInWindows1252) {
    QString error;
    const QString list = bottleListPath(dir.dataDir());
    ASSERT_TRUE(writeBottle(list, 0x1234, bottleWithUmlauts(), &error)) << error.toStdString();
    // The whole file is compared, so key order, line ends and the absence of a format entry are
    // all fixed here. The 5 after \x80 stands in a literal of its own, because a hex escape takes
    // in every hex digit that follows and would read \x805.
    EXPECT_EQ(fileContent(list), QByteArray("[bottle1234]\r\n"
                                            "MISCHER_ID=M\xE4\r\n"
                                            "PROBE_AM=07.03.2024 09:00:00\r\n"
                                            "CHAR_ID=42\r\n"
                                            "DVK_CHAR_NR=DV-1\r\n"
                                            "AUF_NR=A-7\r\n"
                                            "PROD_ID=P1\r\n"
                                            "PROD_VERSION=2\r\n"
                                            "PROD_ALTERNATIVE=0\r\n"
                                            "PROD_NAME=Ma\xDF \x80"
                                            "5\r\n"
                                            "DATUM_AENDERUNG=06.03.2024 08:00:00\r\n"));
    const auto read = readBottle(list, "1234", &error);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->mixerId, bottleWithUmlauts().mixerId);
    EXPECT_EQ(read->values, bottleWithUmlauts().values);

    ASSERT_TRUE(writeSampleRequest(inPath(), 0x1234, at(10, 0, 1), &error));
    const QByteArray posted = "[probe]\r\nbottle=1234\r\ntime=07.03.2024 10:00:01\r\nsend=1\r\n";
    EXPECT_EQ(fileContent(inPath()), posted);
    EXPECT_EQ(clearSampleRequest(inPath(), *readSampleRequest(inPath(), &error), &error),
              ClearResult::Cleared);
    // Clearing may change just the one digit of the flag. The copy is needed because replace()
    // works in place and posted is const.
    EXPECT_EQ(fileContent(inPath()), QByteArray(posted).replace("send=1", "send=0"));
}

TEST_F(ExchangeFilesTest, BothFormsReadAndAWriteConvertsTheOldForm) {
    // Serves twice: as the input of the second case and as the exact bytes into which the UTF-8
    // section of the first case must be converted.
    const QByteArray section1252 = "[bottle0001]\r\nMISCHER_ID=M\xE4\r\nPROD_NAME=Ma\xDF \x80"
                                   "5\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        QString mixer;
        QString product;
    };
    const Case cases[] = {
        {"UTF-8 with the format entry, as written before",
         "[bottle0001]\r\nMISCHER_ID=M\xC3\xA4\r\nPROD_NAME=Ma\xC3\x9F \xE2\x82\xAC"
         "5\r\n" +
             storeFormatEntry,
         "M\u00e4", "Ma\u00df \u20ac5"},
        {"Windows-1252", section1252, "M\u00e4", "Ma\u00df \u20ac5"},
        // Bytes that would also pass as UTF-8 ("é") are taken as the code page says.
        {"Windows-1252 that looks like UTF-8", "[bottle0001]\r\nMISCHER_ID=\xC3\xA9\r\n",
         "\u00c3\u00a9", ""},
    };
    const QString list = bottleListPath(dir.dataDir());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.writeFile(list.mid(dir.root().size()), c.bytes);
        QString error;
        const auto read = readBottle(list, "0001", &error);
        ASSERT_TRUE(read) << error.toStdString();
        EXPECT_EQ(read->mixerId, c.mixer);
        EXPECT_EQ(read->values[6], c.product);
    }

    // The main program adds a bottle to a list in the old form: the whole file goes to the code
    // page, the bottle already listed included.
    const Case& old = cases[0];
    // Starts again from the UTF-8 file, since the loop left the last case on disk.
    dir.writeFile(list.mid(dir.root().size()), old.bytes);
    QString error;
    ASSERT_TRUE(writeBottle(list, 0x0002, bottleWithUmlauts(), &error)) << error.toStdString();
    const QByteArray converted = fileContent(list);
    // The old section keeps its place at the front and gains no keys; only its characters are
    // re-encoded.
    EXPECT_TRUE(converted.startsWith(section1252)) << converted.toStdString();
    // The entry has to go with the conversion: if it stayed, the next reader would take the
    // Windows-1252 bytes for UTF-8.
    EXPECT_FALSE(converted.contains("FormatCheck"));
    EXPECT_EQ(readBottle(list, "0001", &error)->mixerId, old.mixer);
    // The new bottle was written with the same product name as the listed one, so old.product fits
    // both.
    EXPECT_EQ(readBottle(list, "0002", &error)->values[6], old.product);

    // DravikIF marks a request in the old form handled.
    dir.writeFile(inPath().mid(dir.root().size()),
                  "[probe]\r\nbottle=0001\r\ntime=x\r\nsend=1\r\n" + storeFormatEntry);
    const auto request = readSampleRequest(inPath(), &error);
    ASSERT_TRUE(request);
    EXPECT_EQ(*request, (SampleRequest{"0001", "x", true}));
    EXPECT_EQ(clearSampleRequest(inPath(), *request, &error), ClearResult::Cleared);
    // Clearing also rewrites the file without the format entry, while the unparsable time is
    // carried over as it was.
    EXPECT_EQ(fileContent(inPath()), "[probe]\r\nbottle=0001\r\ntime=x\r\nsend=0\r\n");
}

TEST_F(ExchangeFilesTest, NameTheCodePageCannotHoldIsReplacedAndWarned) {
    BottleRecord record = bottleWithUmlauts();
    // Two characters outside the code page. The second takes two UTF-16 units, yet must give one
    // question mark, not two.
    record.mixerId = QString::fromUtf16(u"Mischer \u4E2D \U0001F600");
    const QString list = bottleListPath(dir.dataDir());
    QString error;
    QStringList warnings;
    {
        const CapturedWarnings captured("zelva.plant");
        ASSERT_TRUE(writeBottle(list, 0x0003, record, &error)) << error.toStdString();
        // The messages are copied out before the capture ends with this block.
        warnings = captured.messages();
    }
    // The loss is no failure: the write succeeds with a ? for each character that does not fit,
    // and the other values keep theirs.
    EXPECT_TRUE(fileContent(list).contains("\r\nMISCHER_ID=Mischer ? ?\r\n"));
    EXPECT_TRUE(fileContent(list).contains("PROD_NAME=Ma\xDF \x80"
                                           "5\r\n"));
    // One warning for the one value affected, not one per character. It names the file and the
    // full original text, which can no longer be recovered from the file itself.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.front().contains(list)) << warnings.front().toStdString();
    EXPECT_TRUE(warnings.front().contains(QStringLiteral("MISCHER_ID=") + record.mixerId))
        << warnings.front().toStdString();
    EXPECT_EQ(readBottle(list, "0003", &error)->mixerId, "Mischer ? ?");
}
