/*
 * Tests the table file on its own: a header line, then one tab-separated row per counter with its
 * index, two values and reset time. One test writes a table and reads it back; the others place
 * raw bytes in the file through the fixture's write() and check the status, the number of damaged
 * lines and the rows that read() returns.
 */
#include "apps/main/morvekcounterfile.h"
#include "platform/zvpath.h"
#include "tests/support/testdatadir.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class MorvekCounterFileTest : public ::testing::Test {
  protected:
    // Opening truncates the file, so loops can write case after case to one path. EXPECT is used
    // because ASSERT cannot return from a function with a result.
    QString write(const QByteArray& bytes) const {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    TestDataDir data;
    // Initialised from `data`, so it must stay declared after it.
    QString path = zvpath::join(data.dataDir(), u"MorvekCounter.dat"_s);
};

TEST_F(MorvekCounterFileTest, WrittenTableReadsBackTheSame) {
    // The rows set here reach the limits: first and last index, 0 and 65535, a time with 999
    // milliseconds, and a row with only a reset time. Comparing whole tables also proves that the
    // other rows come back empty.
    MorvekCounterTable table{};
    table[0] = {0, 0, std::nullopt};
    table[17] = {std::nullopt, std::nullopt, *encodeDateTime({2023, 12, 31, 23, 59, 59, 999})};
    table[255] = {65535, 12, *encodeDateTime({2024, 1, 1, 0, 0, 0, 0})};
    QString error;
    ASSERT_TRUE(morvekcounterfile::write(path, table, &error)) << error.toStdString();
    const morvekcounterfile::ReadResult read = morvekcounterfile::read(path);
    EXPECT_EQ(read.status, morvekcounterfile::ReadStatus::Read);
    EXPECT_EQ(read.damagedLines, 0);
    EXPECT_EQ(read.table, table);
}

TEST_F(MorvekCounterFileTest, DamagedLinesAreSkippedAndCounted) {
    const QByteArray lines[] = {
        "1\t2\t3",                      // a field missing
        "1\t2\t3\t\textra",             // a field too many
        "256\t1\t1\t",                  // no such counter
        "-1\t1\t1\t",                   //
        "+1\t1\t1\t",                   //
        "x\t1\t1\t",                    //
        "1\t65536\t1\t",                // more than 16 bits
        "1\t1\t-1\t",                   //
        "1\t+1\t1\t",                   //
        "1\t1\t1\t31.12.2023 10:00:00", // not the file's time format
        "1\t1\t1\t2023-02-30 10:00:00.000",
    };
    for (const QByteArray& line : lines) {
        // The damaged line stands between two good ones, so the reader must go on after it. Row 1
        // must stay hidden, since a line with one bad field is dropped whole, not taken in part.
        write("MorvekCounter 1\r\n4\t5\t6\t\r\n" + line + "\r\n7\t8\t9\t\r\n");
        const morvekcounterfile::ReadResult read = morvekcounterfile::read(path);
        EXPECT_EQ(read.status, morvekcounterfile::ReadStatus::Read) << line.toStdString();
        EXPECT_EQ(read.damagedLines, 1) << line.toStdString();
        EXPECT_FALSE(read.table[1].visible()) << line.toStdString();
        EXPECT_EQ(read.table[4], (MorvekCounterRow{5, 6, std::nullopt}));
        EXPECT_EQ(read.table[7], (MorvekCounterRow{8, 9, std::nullopt}));
    }
}

TEST_F(MorvekCounterFileTest, LinuxLineEndsAndBlankLinesAreRead) {
    write("MorvekCounter 1\n\n3\t1\t2\t\n");
    const morvekcounterfile::ReadResult read = morvekcounterfile::read(path);
    EXPECT_EQ(read.damagedLines, 0);
    EXPECT_EQ(read.table[3], (MorvekCounterRow{1, 2, std::nullopt}));
}

TEST_F(MorvekCounterFileTest, FilesOfAnotherKindAreNotTakenForCounters) {
    // The first line must match exactly: another version number, a missing header or one extra
    // byte makes the file foreign, and so does an empty file. The length is passed because the
    // array contains a zero byte.
    const QByteArray foreign[] = {"", "MorvekCounter 2\r\n1\t1\t1\t\r\n", "1\t1\t1\t\r\n",
                                  QByteArray("\xFF\xFE\x00\x01", 4), "MorvekCounter 1\xE4\r\n"};
    for (const QByteArray& bytes : foreign) {
        write(bytes);
        EXPECT_EQ(morvekcounterfile::read(path).status, morvekcounterfile::ReadStatus::Foreign)
            << bytes.toHex().toStdString();
    }
    EXPECT_TRUE(QFile::remove(path));
    EXPECT_EQ(morvekcounterfile::read(path).status, morvekcounterfile::ReadStatus::Missing);
}

} // namespace
