/*
 * Writes small history files into a test data folder and reads them in passes through
 * HistoryBlockReader, checking which records come out, how the pass ends and where it stops. A
 * pass is start() at an offset, next() until it returns something other than Done, and then
 * position(), from which a later pass can go on. Each record stores its own file offset, so its
 * number can be worked out from what was read, and a wrong offset makes it damaged. One test uses
 * TZVFahrt on the same files as the reference; others change the file between or during passes,
 * finally from a second process.
 */
#include "shared/model/historyblockreader.h"

#include "platform/processstart.h"
#include "platform/zvpath.h"
#include "shared/model/logfilename.h"
#include "shared/model/zvfahrt.h"
#include "tests/model/appendedrecords.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/testdatadir.h"
#include "tests/support/transportrecords.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t recordSize = sizeof(transport);

// Record n of a test history: at its own offset, with a TAN of its own.
transport recordAt(uint32_t n) {
    transport t = withTan(100 + n);
    // The own offset has to match the place in the file for the record to count as undamaged:
    // record 3 carries 3 * recordSize.
    t.ownoffset = n * recordSize;
    t.prevlink = t.ownoffset;
    return t;
}

QByteArray bytesOf(const transport& t) {
    // The file holds the records as they lie in memory, so a plain copy of the bytes is a valid
    // record.
    return QByteArray(reinterpret_cast<const char*>(&t), sizeof t);
}

// What one pass handed out and how it ended.
struct Pass {
    std::vector<uint32_t> records; // own offsets over the record size
    ZvResult end = ZvResult::Done;
    // In bytes. readfahrtPass() leaves it at 0, so it is compared only with the expected value,
    // not between the two readers.
    int64_t position = 0;
};

// The parameter from counts records, not bytes. If start() fails, its result becomes the end of
// the pass and next() is not called.
Pass readPass(HistoryBlockReader& reader, uint32_t from = 0) {
    Pass pass;
    pass.end = reader.start(HistoryOffset{from * recordSize});
    transport t{};
    if (pass.end == ZvResult::Done) {
        // The assignment in the condition keeps the first result that is not Done, which tells
        // NoMore from Refused.
        while ((pass.end = reader.next(t)) == ZvResult::Done)
            pass.records.push_back(t.ownoffset / recordSize);
    }
    pass.position = reader.position();
    return pass;
}

// The same walk through the history component record by record: First, then Next.
Pass readfahrtPass(const QString& path, uint64_t& skipped) {
    TZVFahrt history(FahrtOptions{.notYetPause = {}, .indexAtInit = false});
    history.init(path);
    Pass pass;
    transport t{};
    for (pass.end = history.readfahrt(t, FahrtReadMode::First); pass.end == ZvResult::Done;
         pass.end = history.readfahrt(t, FahrtReadMode::Next))
        pass.records.push_back(t.ownoffset / recordSize);
    // Read after the walk, when all steps over damaged records have been counted.
    skipped = history.skippedrecords();
    return pass;
}

class HistoryBlocks : public ::testing::Test {
  protected:
    QString path() const { return zvpath::join(dir.dataDir(), historyFileName()); }

    // Records 0 to count - 1; those in damaged carry another own offset; tornBytes of a
    // further record follow at the end.
    void writeHistory(uint32_t count, const std::vector<uint32_t>& damaged = {},
                      int tornBytes = 0) const {
        QByteArray bytes;
        for (uint32_t n = 0; n < count; ++n) {
            transport t = recordAt(n);
            // The value 5 can never be right, since true offsets are multiples of the record size.
            for (const uint32_t d : damaged)
                if (d == n)
                    t.ownoffset = 5;
            bytes += bytesOf(t);
        }
        // The first bytes of the record that would come next. With 0 nothing is added; with 3 not
        // even its four-byte offset is complete.
        bytes += bytesOf(recordAt(count)).left(tornBytes);
        QFile file(path());
        // WriteOnly empties an existing file, so a test may call this again to replace the history
        // or to complete a torn record.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    void append(uint32_t from, uint32_t to) const {
        QFile file(path());
        // Adds to what is there, so from must be the number of records already in the file;
        // otherwise the own offsets would not fit their places.
        ASSERT_TRUE(file.open(QIODevice::Append));
        for (uint32_t n = from; n < to; ++n)
            ASSERT_EQ(file.write(bytesOf(recordAt(n))), recordSize);
    }

    TestDataDir dir;
};

// Half open: range(2, 10) is 2 to 9, and equal bounds give an empty list.
std::vector<uint32_t> range(uint32_t from, uint32_t to) {
    std::vector<uint32_t> r;
    for (uint32_t n = from; n < to; ++n)
        r.push_back(n);
    return r;
}

} // namespace

// Every layout of damage the history meets, read with blocks of every size around its records:
// the reader hands out what TZVFahrt's First and Next hand out, ends as they end, steps over as
// many records, and stops where a later pass must go on.
TEST_F(HistoryBlocks, HandsOutWhatReadfahrtReadsAtEveryBlockSize) {
    // What the history component reports of the damage; the reader only counts it.
    const CapturedWarnings warnings("zelva.history");
    // A damaged record counts as skipped only if something follows it. With 8 records and the last
    // one damaged, the pass stops in front of it, at position 7 with nothing skipped. With 6
    // records, the last damaged, and 107 torn bytes behind it, record 5 is skipped and the
    // position is 6.
    const struct Case {
        const char* name;
        uint32_t count;
        std::vector<uint32_t> damaged;
        int tornBytes;
        std::vector<uint32_t> records;
        ZvResult end;
        // In records; the check multiplies it by the record size.
        uint32_t position;
        uint64_t skipped;
    } cases[] = {
        {"empty", 0, {}, 0, {}, ZvResult::NoMore, 0, 0},
        {"whole", 9, {}, 0, range(0, 9), ZvResult::NoMore, 9, 0},
        {"damaged in the middle", 9, {3, 4}, 0, {0, 1, 2, 5, 6, 7, 8}, ZvResult::NoMore, 9, 2},
        {"damaged first", 4, {0}, 0, {1, 2, 3}, ZvResult::NoMore, 4, 1},
        {"damaged last waits", 8, {7}, 0, range(0, 7), ZvResult::NoMore, 7, 0},
        {"damaged at a block's end", 8, {3}, 0, {0, 1, 2, 4, 5, 6, 7}, ZvResult::NoMore, 8, 1},
        {"torn tail", 6, {}, 50, range(0, 6), ZvResult::Refused, 6, 0},
        {"torn position word", 6, {}, 3, range(0, 6), ZvResult::Refused, 6, 0},
        {"damaged before a torn tail", 6, {5}, 107, range(0, 5), ZvResult::Refused, 6, 1},
        {"only a torn record", 0, {}, 60, {}, ZvResult::Refused, 0, 0},
    };
    for (const Case& c : cases) {
        writeHistory(c.count, c.damaged, c.tornBytes);
        uint64_t fahrtSkipped = 0;
        // One reference walk per case is enough, as TZVFahrt knows nothing of the block size.
        const Pass expected = readfahrtPass(path(), fahrtSkipped);
        // The small sizes move the block borders across the damage: with 4 per block, record 3 is
        // the last of the first block, with 3 it is the first of the second. 4096 takes each file
        // in one block.
        for (const int64_t block : {1, 2, 3, 4, 5, 8, 4096}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << block << " per block");
            // A new reader for each size, so that its count of skipped records starts at zero.
            HistoryBlockReader reader(block);
            reader.open(path());
            const Pass pass = readPass(reader);
            EXPECT_EQ(pass.records, c.records);
            EXPECT_EQ(pass.end, c.end);
            EXPECT_EQ(pass.position, int64_t{c.position} * recordSize);
            EXPECT_EQ(reader.skippedrecords(), c.skipped);
            EXPECT_EQ(pass.records, expected.records) << "as readfahrt";
            // Compared with both the table and TZVFahrt, so a change in the history component
            // shows up here as well.
            EXPECT_EQ(pass.end, expected.end) << "as readfahrt";
            EXPECT_EQ(reader.skippedrecords(), fahrtSkipped) << "as readfahrt";
        }
    }
}

TEST_F(HistoryBlocks, AnEndedPassStaysEndedUntilTheNextStart) {
    writeHistory(3, {}, 20);
    HistoryBlockReader reader(2);
    reader.open(path());
    EXPECT_EQ(readPass(reader).end, ZvResult::Refused);
    transport t{};
    // Without a new start() the reader repeats how the pass ended.
    EXPECT_EQ(reader.next(t), ZvResult::Refused);
    // The writer completes the torn record: the pass that starts where the last one stopped
    // reads it.
    writeHistory(4);
    // Rewriting the file with four whole records puts a complete record 3 where the 20 torn bytes
    // were.
    const Pass again = readPass(reader, 3);
    EXPECT_EQ(again.records, (std::vector<uint32_t>{3}));
    EXPECT_EQ(again.end, ZvResult::NoMore);
}

TEST_F(HistoryBlocks, StartsAtTheGivenRecordAndStopsAfterTheGivenLast) {
    writeHistory(20, {12});
    HistoryBlockReader reader(4);
    reader.open(path());
    // Record 12 is damaged and therefore missing from the expected list.
    EXPECT_EQ(readPass(reader, 6).records,
              (std::vector<uint32_t>{6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(readPass(reader, 19).records, (std::vector<uint32_t>{19}));

    const Pass beyond = readPass(reader, 25);
    EXPECT_TRUE(beyond.records.empty());
    EXPECT_EQ(beyond.end, ZvResult::NoMore);
    // A start beyond the end leaves the position where it was asked for, not at the file's end of
    // 20 records.
    EXPECT_EQ(beyond.position, 25 * recordSize);

    transport t{};
    std::vector<uint32_t> limited;
    // The second offset names the last record to read and is inclusive: 2 to 9 come out, and the
    // position is then 10.
    ASSERT_EQ(reader.start(HistoryOffset{2 * recordSize}, HistoryOffset{9 * recordSize}),
              ZvResult::Done);
    while (reader.next(t) == ZvResult::Done)
        limited.push_back(t.ownoffset / recordSize);
    EXPECT_EQ(limited, range(2, 10));
    EXPECT_EQ(reader.position(), 10 * recordSize);
}

TEST_F(HistoryBlocks, AnOffsetOffTheGridIsRefusedForTheWholePass) {
    writeHistory(5);
    HistoryBlockReader reader;
    reader.open(path());
    // Four bytes past a record's beginning is no multiple of the record size.
    EXPECT_EQ(reader.start(HistoryOffset{recordSize + 4}), ZvResult::Refused);
    transport t{};
    // The refusal holds for next() too, so a caller that ignores the result of start() gets no
    // record.
    EXPECT_EQ(reader.next(t), ZvResult::Refused);
}

TEST_F(HistoryBlocks, AMissingFileIsNotOpenUntilItAppears) {
    HistoryBlockReader reader;
    reader.open(path());
    EXPECT_EQ(reader.filesize(), -1);
    EXPECT_EQ(reader.start(HistoryOffset{0}), ZvResult::NotOpen);
    transport t{};
    EXPECT_EQ(reader.next(t), ZvResult::NotOpen);
    writeHistory(2);
    // No second open() is needed: the reader keeps the path and finds the file once it is there.
    EXPECT_EQ(reader.filesize(), 2 * recordSize);
    EXPECT_EQ(readPass(reader).records, range(0, 2));
}

TEST_F(HistoryBlocks, RecordsAppendedBetweenBlocksComeInTheSamePass) {
    writeHistory(4);
    HistoryBlockReader reader(2);
    reader.open(path());
    ASSERT_EQ(reader.start(HistoryOffset{0}), ZvResult::Done);
    transport t{};
    std::vector<uint32_t> seen;
    // The count is tested before next() is called. A third call would read the second block before
    // the append, and that block would already end the file.
    for (int k = 0; k < 2 && reader.next(t) == ZvResult::Done; ++k)
        seen.push_back(t.ownoffset / recordSize);
    append(4, 7);
    while (reader.next(t) == ZvResult::Done)
        seen.push_back(t.ownoffset / recordSize);
    EXPECT_EQ(seen, range(0, 7));
}

TEST_F(HistoryBlocks, RecordsAppendedAfterTheLastBlockWaitForTheNextPass) {
    writeHistory(3);
    HistoryBlockReader reader(4);
    reader.open(path());
    ASSERT_EQ(reader.start(HistoryOffset{0}), ZvResult::Done);
    transport t{};
    // Taking one record loads the block. It finds three records where four would fit, and that
    // settles the end of this pass before the append.
    ASSERT_EQ(reader.next(t), ZvResult::Done);
    append(3, 5);
    std::vector<uint32_t> seen;
    while (reader.next(t) == ZvResult::Done)
        seen.push_back(t.ownoffset / recordSize);
    EXPECT_EQ(seen, range(1, 3)) << "the block read before the append ended the pass";
    // The first pass stopped at position 3, so records 3 and 4 are still to come, and none is lost
    // or repeated.
    EXPECT_EQ(readPass(reader, static_cast<uint32_t>(reader.position() / recordSize)).records,
              range(3, 5));
}

TEST_F(HistoryBlocks, APassFollowsAFileRenamedOverTheOpenOne) {
    writeHistory(2);
    HistoryBlockReader reader;
    reader.open(path());
    EXPECT_EQ(readPass(reader).records, range(0, 2));
    const QString fresh = zvpath::join(dir.dataDir(), QStringLiteral("fresh.zvw"));
    {
        // The inner block closes the file, so that all its bytes are written before it is renamed.
        QFile file(fresh);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (uint32_t n = 0; n < 5; ++n)
            file.write(bytesOf(recordAt(n)));
    }
    ASSERT_EQ(
        std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path()).constData()),
        0);
    // The old file had two records; five can only come from the new one, so start() must not keep
    // to the file it had open.
    EXPECT_EQ(readPass(reader).records, range(0, 5));
}

// Another program appends records, a third of them in two parts with a pause between, while
// passes run one after another, each from where the last one stopped: every record is handed
// out once, in order, and none put together from a torn one.
TEST_F(HistoryBlocks, PassesBesideAWriterNeverHandOutATornRecord) {
    // The appender gets an empty message log for its first hour and a history that already holds
    // record 0; it adds the others itself.
    dir.writeFile("Data/CAN-Data/" + canLogFileName(appended::firstHour()), {});
    dir.writeFile("Data/" + historyFileName(), bytesOf(appended::historyRecord(0)));
    HistoryBlockReader reader(8);
    reader.open(path());
    std::vector<transport> read;
    const auto pass = [&] {
        transport t{};
        bool found = false;
        // Goes on from the last position, which is 0 for the very first pass.
        if (reader.start(HistoryOffset{static_cast<uint32_t>(reader.position())}) != ZvResult::Done)
            return false;
        while (reader.next(t) == ZvResult::Done) {
            read.push_back(t);
            found = true;
        }
        // True only if at least one new record came. A pass that stopped at a torn record right
        // away counts as finding nothing and is tried again.
        return found;
    };
    // Fetches record 0 before the appender starts.
    pass();
    const QString report = zvpath::join(dir.root(), "appender.report");
    ASSERT_TRUE(startProgram(QStringLiteral(LOG_APPENDER_FOLDER),
                             QStringLiteral(LOG_APPENDER_NAME ".exe"), {dir.dataDir(), report}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool appenderDone = false;
    while (std::chrono::steady_clock::now() < deadline) {
        // Once the appender has ended, a pass that finds nothing new means all is read.
        const bool ended = QFile::exists(report);
        // The report is looked for before the pass. The other way round, the appender could write
        // its last records and end between the two, and they would be missed.
        if (!pass()) {
            if (ended) {
                appenderDone = true;
                break;
            }
            // Waits only after an empty pass, so the reader stays close behind the writer and
            // often meets half-written records.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    ASSERT_TRUE(appenderDone) << "the appender did not finish in time";
    // Checked before the loop, which indexes read up to recordCount.
    ASSERT_EQ(read.size(), size_t{appended::recordCount});
    for (int i = 0; i < appended::recordCount; ++i) {
        const transport expected = appended::historyRecord(i);
        // Compares every byte, so a record joined from an old and a new half cannot pass.
        EXPECT_EQ(std::memcmp(&read[i], &expected, sizeof expected), 0) << "record " << i;
    }
    // Torn records must be waited for, not stepped over as damaged.
    EXPECT_EQ(reader.skippedrecords(), 0u);
}
