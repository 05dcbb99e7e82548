#include "shared/plant/exchangefiles.h"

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

QDateTime at(int hour, int minute, int second) {
    return QDateTime(QDate(2024, 3, 7), QTime(hour, minute, second));
}

} // namespace

TEST_F(ExchangeFilesTest, NamesTheFilesAndSectionsExactly) {
    EXPECT_EQ(inPath(), dir.localDir() + "dravik_in.zvw");
    EXPECT_EQ(outPath(), dir.localDir() + "dravik_out.zvw");
    EXPECT_EQ(bottleListPath(dir.dataDir()), dir.dataDir() + "dravik_TBH_List.zvw");
    EXPECT_EQ(bottleSection(0x12ab), "bottle12AB");
    EXPECT_EQ(bottleText(0x0a), "000A");
    EXPECT_EQ(batchKeys().front(), "CHAR_ID");
    EXPECT_EQ(batchKeys().back(), "DATUM_AENDERUNG");
}

TEST(ExchangeTimeText, ReadsTheRegionalFormsAndRefusesOthers) {
    struct Case {
        const char* text;
        std::optional<QDateTime> expected;
    };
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

    MixerBatch m1{"M1", {"42", "", "A-7", "P1", "2", "0", "Zement", "07.03.2024 14:05:09"}};
    ASSERT_TRUE(writeBatchData(outPath(), {m1}, &error)) << error.toStdString();

    EXPECT_EQ(readBatchData(outPath(), "OLD"), old.values);
    const BatchValues read = readBatchData(outPath(), "M1");
    EXPECT_EQ(read[0], "42");
    EXPECT_EQ(read[1], "- - -");
    EXPECT_EQ(read[6], "Zement");
    EXPECT_EQ(read[7], "07.03.2024 14:05:09");
    const QString text = QString::fromUtf8(fileContent(outPath()));
    EXPECT_TRUE(text.contains("[M1]\r\nCHAR_ID=42\r\nDVK_CHAR_NR=- - -\r\nAUF_NR=A-7\r\n"));
}

TEST_F(ExchangeFilesTest, RequestRoundTripAndSendFlagForms) {
    QString error;
    EXPECT_EQ(readSampleRequest(inPath(), &error), (SampleRequest{"---", "", false}));

    ASSERT_TRUE(writeSampleRequest(inPath(), 0x1234, at(10, 0, 1), &error));
    EXPECT_EQ(readSampleRequest(inPath(), &error),
              (SampleRequest{"1234", "07.03.2024 10:00:01", true}));

    struct Case {
        const char* send;
        bool pending;
    };
    for (const Case c : {Case{"1", true}, Case{"0", false}, Case{"2", true}, Case{"-1", true},
                         Case{"True", true}, Case{"no", false}, Case{"", false}}) {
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
    EXPECT_EQ(clearSampleRequest(inPath(), handled, &error), ClearResult::Replaced);
    EXPECT_TRUE(readSampleRequest(inPath(), &error)->send);

    const SampleRequest second = *readSampleRequest(inPath(), &error);
    EXPECT_EQ(clearSampleRequest(inPath(), second, &error), ClearResult::Cleared);
    const SampleRequest after = *readSampleRequest(inPath(), &error);
    EXPECT_FALSE(after.send);
    EXPECT_EQ(after.bottle, "0002");
}

TEST_F(ExchangeFilesTest, ClearingWaitsForTheLockAndFailsWithoutIt) {
    QString error;
    ASSERT_TRUE(writeSampleRequest(inPath(), 0x0001, at(10, 0, 0), &error));
    const SampleRequest handled = *readSampleRequest(inPath(), &error);

    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread other([&] {
        const ExchangeLock lock(inPath());
        held = lock.isLocked();
        while (!release)
            std::this_thread::yield();
    });
    while (!held)
        std::this_thread::yield();
    const ExchangeLock blocked(inPath(), 0);
    EXPECT_FALSE(blocked.isLocked());
    release = true;
    other.join();
    EXPECT_EQ(clearSampleRequest(inPath(), handled, &error), ClearResult::Cleared);
}

TEST_F(ExchangeFilesTest, BottleListRoundTripAndMissingKeysReadEmpty) {
    QString error;
    BottleRecord record{"M1",
                        "07.03.2024 09:00:00",
                        {"42", "DV-1", "A-7", "P1", "2", "0", "Zement", "06.03.2024 08:00:00"}};
    ASSERT_TRUE(writeBottle(bottleListPath(dir.dataDir()), 0x1234, record, &error));
    const auto read = readBottle(bottleListPath(dir.dataDir()), "1234", &error);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->mixerId, "M1");
    EXPECT_EQ(read->sampledAt, "07.03.2024 09:00:00");
    EXPECT_EQ(read->values, record.values);

    const auto missing = readBottle(bottleListPath(dir.dataDir()), "9999", &error);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->mixerId.isEmpty());
    EXPECT_TRUE(missing->values[0].isEmpty());
}
