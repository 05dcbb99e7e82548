/*
 * Drives TransportAccess on a history file in a test folder and checks the results against the
 * bytes on disk. The file is a row of 108-byte records, the first all zeros. A transport holds its
 * own offset, the offset of the record before it with the same TAN (its own at the head of a
 * chain) and that of the one after it (0 at the end). Appends find the previous record through a
 * table of recent TANs, which repairjobhist and closeopentransports fill from the file. Some tests
 * replace or damage the file to see whether the access follows, repairs or refuses.
 */
#include "shared/link/transportaccess.h"

#include "platform/zvpath.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"
#include "tests/support/transportrecords.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The literal offsets in the tests (108, 216, 324 and so on) are multiples of this size, so a
// change to the layout of transport breaks them all.
constexpr uint32_t recordSize = sizeof(transport);

// A transport as it stands in a history at pos.
transport storedAt(uint32_t pos, uint32_t tan, uint16_t flags) {
    // With prevlink equal to its own offset the record is the head of a chain. Records made here
    // are thus unlinked even when they share a TAN.
    transport t = withTan(tan);
    t.ownoffset = pos;
    t.prevlink = pos;
    t.flags = flags;
    return t;
}

// The whole memory of the record, so a comparison of two results covers every field at once, also
// those a test does not name.
QByteArray bytesOf(const transport& t) {
    return QByteArray(reinterpret_cast<const char*>(&t), recordSize);
}

// Gives each test its own data folder for the master and local folder for the copy. A
// TransportAccess made with true works on the master, one made with false on the copy.
class PlantHistory : public ::testing::Test {
  protected:
    zvdirectorys dirs() const { return zvdirectorys{QString(), dir.localDir(), dir.dataDir()}; }
    QString masterPath() const { return zvpath::join(dir.dataDir(), historyFileName()); }

    QByteArray fileBytes() const { return fileContent(masterPath()); }
    // Reads by path and offset instead of through the access under test, so a link that was set in
    // memory but not written shows up.
    transport onFile(uint32_t offset) const { return transportOnFile(masterPath(), offset); }
    // The master as the plant link leaves it: the zero record, then the given records.
    void writeMaster(const std::vector<transport>& records, const QByteArray& tail = {}) const {
        QByteArray bytes = bytesOf(transport{});
        for (const transport& t : records)
            bytes += bytesOf(t);
        dir.writeFile(QStringLiteral("Data/") + historyFileName(), bytes + tail);
    }

    // Owns the folders, so an access made in a test body is gone before they are.
    TestDataDir dir;
};

} // namespace

TEST_F(PlantHistory, FirstAppendPutsTheZeroRecordBeforeIt) {
    TransportAccess history(dirs(), true);
    transport t = withTan(0);
    // A leftover link, as in a record that was read earlier and is used again. Stored as it is, it
    // would point at a place that holds no record.
    t.nextlink = 4711;
    ASSERT_EQ(history.appendtransport(t), ZvResult::Done);
    EXPECT_EQ(t.ownoffset, 108u);
    EXPECT_EQ(t.tan, 108u) << "a record without a TAN takes its own offset";
    EXPECT_EQ(t.prevlink, 108u);
    EXPECT_EQ(t.nextlink, 0u) << "the caller's stale link is not stored";

    const QByteArray bytes = fileBytes();
    ASSERT_EQ(bytes.size(), 2 * recordSize);
    EXPECT_EQ(bytes.left(recordSize), QByteArray(recordSize, '\0'));
    EXPECT_EQ(bytes.mid(recordSize), bytesOf(t));
}

TEST_F(PlantHistory, AppendsLinkTheRecordsOfOneTan) {
    TransportAccess history(dirs(), true);
    std::vector<transport> stored;
    // TAN 7 lands at 108 and 324, TAN 9 between them at 216. The third append therefore has to
    // write twice: its own record with prevlink 108, and 324 into the nextlink of the record at
    // 108.
    for (const uint32_t tan : {7u, 9u, 7u}) {
        transport t = withTan(tan);
        ASSERT_EQ(history.appendtransport(t), ZvResult::Done);
        stored.push_back(t);
    }
    const uint32_t own[] = {108, 216, 324};
    const uint32_t prev[] = {108, 216, 108};
    const uint32_t next[] = {324, 0, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stored[i].ownoffset, own[i]) << i;
        EXPECT_EQ(stored[i].prevlink, prev[i]) << i;
        // Read from the file, because the caller's copy of the first record was taken before the
        // third append linked it.
        EXPECT_EQ(onFile(own[i]).nextlink, next[i]) << i;
    }
    EXPECT_EQ(history.findTAN(Tan{7}), HistoryOffset{324});
    EXPECT_EQ(history.findTAN(Tan{9}), HistoryOffset{216});
}

TEST_F(PlantHistory, RecordWithoutTanTakesTheLow24BitsOfItsOffset) {
    // A history grown past 16 MiB: the next record lies at 155345 x 108 = 0x100002C.
    constexpr int64_t records = 155345;
    {
        QFile file(masterPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Growing the file by resize fills it with zeros, which saves 155345 appends. The next
        // offset is 16777260, that is 2^24 + 44, and its low 24 bits are 44 or 0x2C.
        ASSERT_TRUE(file.resize(records * recordSize));
    }
    const CapturedWarnings quiet("zelva.history");
    TransportAccess history(dirs(), true);
    transport t = withTan(0);
    ASSERT_EQ(history.appendtransport(t), ZvResult::Done);
    EXPECT_EQ(t.ownoffset, 0x100002Cu);
    EXPECT_EQ(t.tan, 0x2Cu);
}

// With TAN 5 and 999 others the table holds exactly 1000 TANs and TAN 5 is still known, so its
// second record is chained. One more new TAN pushes it out: the second record then becomes a head
// of its own and the first keeps nextlink 0.
TEST_F(PlantHistory, TableHoldsTheLatest1000Tans) {
    struct Case {
        int newTansBetween;
        bool chained;
    };
    for (const Case c : {Case{999, true}, Case{1000, false}}) {
        QFile::remove(masterPath());
        TransportAccess history(dirs(), true);
        transport first = withTan(5);
        ASSERT_EQ(history.appendtransport(first), ZvResult::Done);
        for (int i = 0; i < c.newTansBetween; ++i) {
            // Counting from 100 keeps these TANs distinct and apart from TAN 5, so each append
            // takes one new place in the table.
            transport t = withTan(static_cast<uint32_t>(100 + i));
            ASSERT_EQ(history.appendtransport(t), ZvResult::Done);
        }
        transport again = withTan(5);
        ASSERT_EQ(history.appendtransport(again), ZvResult::Done);
        EXPECT_EQ(again.prevlink, c.chained ? first.ownoffset : again.ownoffset)
            << c.newTansBetween;
        EXPECT_EQ(onFile(first.ownoffset).nextlink, c.chained ? again.ownoffset : 0u)
            << c.newTansBetween;
    }
}

TEST_F(PlantHistory, FindTanLeavesTheTableAlone) {
    TransportAccess history(dirs(), true);
    EXPECT_EQ(history.findTAN(Tan{12}), std::nullopt);
    // searchTANindex looks up and stores in one step. An unknown TAN gives back the offset passed
    // in, a known one gives the offset held so far, and in both cases the new offset is what the
    // table holds afterwards. Here 540 is stored first; the call with 648 returns 540 and leaves
    // 648.
    EXPECT_EQ(history.searchTANindex(Tan{12}, HistoryOffset{540}), HistoryOffset{540})
        << "findTAN did not take TAN 12 in";
    EXPECT_EQ(history.findTAN(Tan{12}), HistoryOffset{540});
    EXPECT_EQ(history.searchTANindex(Tan{12}, HistoryOffset{648}), HistoryOffset{540});
    EXPECT_EQ(history.findTAN(Tan{12}), HistoryOffset{648});
    // 0 stands for "no TAN", so it is not found.
    EXPECT_EQ(history.findTAN(Tan{0}), std::nullopt);
}

TEST_F(PlantHistory, ReadModes) {
    writeMaster({storedAt(108, 1, 0), storedAt(216, 2, 0), storedAt(324, 3, 0)});
    TransportAccess history(dirs(), true);
    transport t{};
    const auto read = [&](FahrtReadMode mode, uint32_t offset = 0) {
        // Cleared before each read, so that a TAN left from the read before cannot pass for a
        // result.
        t = transport{};
        return history.readtransport(t, mode, HistoryOffset{offset});
    };
    ASSERT_EQ(read(FahrtReadMode::First), ZvResult::Done);
    EXPECT_EQ(t.ownoffset, 0u) << "the zero record comes first";
    // Next and Previous go from the record read last: from 0 to 108, and after Last at 324 back to
    // 216.
    ASSERT_EQ(read(FahrtReadMode::Next), ZvResult::Done);
    EXPECT_EQ(t.tan, 1u);
    ASSERT_EQ(read(FahrtReadMode::Last), ZvResult::Done);
    EXPECT_EQ(t.tan, 3u);
    ASSERT_EQ(read(FahrtReadMode::Previous), ZvResult::Done);
    EXPECT_EQ(t.tan, 2u);
    ASSERT_EQ(read(FahrtReadMode::AtOffset, 108), ZvResult::Done);
    EXPECT_EQ(t.tan, 1u);
    // A value outside the enum is refused and not taken for one of the modes.
    EXPECT_EQ(read(static_cast<FahrtReadMode>(7)), ZvResult::Refused);
}

TEST_F(PlantHistory, ReadsOfAMissingHistoryFindNoRecord) {
    TransportAccess history(dirs(), true);
    for (const FahrtReadMode mode :
         {FahrtReadMode::First, FahrtReadMode::Previous, FahrtReadMode::AtOffset,
          FahrtReadMode::Next, FahrtReadMode::Last}) {
        // TAN 77 marks the record, so a read that cleared or filled it in spite of NoMore would be
        // noticed.
        transport t = withTan(77);
        EXPECT_EQ(history.readtransport(t, mode), ZvResult::NoMore) << static_cast<int>(mode);
        EXPECT_EQ(t.tan, 77u) << "the caller's record is left alone";
    }
    EXPECT_FALSE(QFile::exists(masterPath())) << "a read never creates the history";

    // A history that is there but cannot be opened is an error, not an empty history.
    ASSERT_TRUE(QDir().mkpath(masterPath()));
    // mkpath has put a folder under the history's name: the path exists but does not open as a
    // file. Callers can tell this from a history not yet begun, since one gives Refused and the
    // other NoMore.
    transport t{};
    EXPECT_EQ(history.readtransport(t, FahrtReadMode::Last), ZvResult::Refused);
}

TEST_F(PlantHistory, NotYetWrittenOffsetLetsTheNextReadOpenTheFileAfresh) {
    writeMaster({storedAt(108, 1, 0), storedAt(216, 2, 0)});
    TransportAccess history(dirs(), true);
    transport t{};
    ASSERT_EQ(history.readtransport(t, FahrtReadMode::First), ZvResult::Done);
    // The file ends at 3 x 108 = 324, so this offset is the place of the record to be written
    // next. Running into the end is what makes the following read look at the file name again.
    EXPECT_EQ(history.readtransport(t, FahrtReadMode::AtOffset, HistoryOffset{324}),
              ZvResult::NoMore);

    // The history copy is put in place anew meanwhile, with other records.
    const QString fresh = zvpath::join(dir.dataDir(), QStringLiteral("fresh.zvw"));
    QFile file(fresh);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytesOf(transport{}) + bytesOf(storedAt(108, 21, 0)) +
               bytesOf(storedAt(216, 22, 0)));
    // Closed before the rename, so that the buffered records are on disk when the file takes the
    // master's name.
    file.close();
    ASSERT_EQ(
        ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(masterPath()).constData()),
        0);

    // The zero record was the last one read, so Next yields the record at 108. A handle still on
    // the replaced file would give TAN 1 here.
    ASSERT_EQ(history.readtransport(t, FahrtReadMode::Next), ZvResult::Done);
    EXPECT_EQ(t.tan, 21u) << "read from the file now under the name";
}

TEST_F(PlantHistory, EditsStayOnTheRecordGrid) {
    TransportAccess history(dirs(), true);
    transport t = withTan(7);
    t.ownoffset = 108;
    EXPECT_EQ(history.edittransport(t), ZvResult::NotOpen) << "no history yet";
    EXPECT_FALSE(QFile::exists(masterPath()));

    ASSERT_EQ(history.appendtransport(t), ZvResult::Done);
    const QByteArray before = fileBytes();
    // The file is 216 bytes long. 324 is a multiple of 108 but lies past the end; 150 lies inside
    // but between two records. Writing at either would leave a gap or spoil the record at 108.
    for (const uint32_t offset : {324u, 150u}) {
        transport moved = t;
        moved.ownoffset = offset;
        EXPECT_EQ(history.edittransport(moved), ZvResult::Refused) << offset;
        EXPECT_EQ(fileBytes(), before) << offset;
    }
    t.flags = transportFlagConfirmed;
    ASSERT_EQ(history.edittransport(t), ZvResult::Done);
    EXPECT_EQ(onFile(108).flags, transportFlagConfirmed);
}

TEST_F(PlantHistory, FolderWithOrWithoutSeparatorNamesTheSameHistory) {
    zvdirectorys bare = dirs();
    // Takes the separator off the end. A path built by plain joining of strings would now name
    // another file, and writer and reader would not meet.
    bare.dbdir.chop(1);
    ASSERT_FALSE(bare.dbdir.endsWith(u'/'));
    EXPECT_EQ(TransportAccess::historyPath(bare, true), masterPath());
    EXPECT_EQ(TransportAccess::historyPath(dirs(), false),
              zvpath::join(dir.localDir(), historyCopyFileName()));

    TransportAccess writer(bare, true);
    transport t = withTan(3);
    ASSERT_EQ(writer.appendtransport(t), ZvResult::Done);
    TransportAccess reader(dirs(), true);
    transport read{};
    ASSERT_EQ(reader.readtransport(read, FahrtReadMode::Last), ZvResult::Done);
    EXPECT_EQ(read.tan, 3u);

    // The master already has a record at this point, so NoMore proves that the viewer does not
    // fall back to it.
    TransportAccess viewer(dirs(), false);
    EXPECT_EQ(viewer.readtransport(read, FahrtReadMode::Last), ZvResult::NoMore)
        << "a viewer reads the copy, which does not exist yet";
}

TEST_F(PlantHistory, RepairCutsATornTailAndClosesOpenTransports) {
    // The zero record, eight transports and 28 bytes of a ninth: 1000 bytes.
    std::vector<transport> records;
    for (uint32_t i = 1; i <= 8; ++i)
        records.push_back(storedAt(i * recordSize, 100 + i, i % 2 == 0 ? transportFlagClosed : 0));
    writeMaster(records, QByteArray(28, 'x'));
    ASSERT_EQ(fileBytes().size(), 1000);

    const CapturedWarnings warnings("zelva.link.records");
    TransportAccess history(dirs(), true);
    ASSERT_EQ(history.repairjobhist(), ZvResult::Done);
    const QByteArray bytes = fileBytes();
    // 9 x 108 = 972: the zero record and the eight whole transports stay, the 28 bytes behind them
    // go.
    ASSERT_EQ(bytes.size(), 972);
    EXPECT_EQ(bytes.left(recordSize), QByteArray(recordSize, '\0')) << "zero record kept as it is";
    for (uint32_t i = 1; i <= 8; ++i) {
        transport expected = records[i - 1];
        if (i % 2 != 0)
            expected.flags = transportFlagClosed | transportFlagNotArrived;
        EXPECT_EQ(bytes.mid(i * recordSize, recordSize), bytesOf(expected)) << i;
    }
    EXPECT_EQ(QDir(dir.dataDir()).entryList(QDir::Files), QStringList{historyFileName()})
        << "no temporary file is left";
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages()[0].contains(QStringLiteral("28 byte(s)")));
    // Nothing was appended through this access, so the offset 8 x 108 = 864 can only have come
    // from the repair's pass over the file.
    EXPECT_EQ(history.findTAN(Tan{108}), HistoryOffset{8 * recordSize})
        << "the table knows the history's TANs";
}

TEST_F(PlantHistory, RepairCutsWholeRecordsTheCrashLeftEmpty) {
    writeMaster({storedAt(108, 1, transportFlagClosed), storedAt(216, 2, transportFlagClosed)},
                QByteArray(2 * recordSize, '\0'));
    // The inode tells the two ways of writing apart: a file changed in place keeps it, a new file
    // renamed over the old one brings its own.
    const ino_t before = inodeOf(masterPath());
    // Another program holds the history open, as the history copy thread does.
    RecordFile reader;
    ASSERT_TRUE(reader.open(masterPath(), RecordFile::Access::ReadOnly));

    const CapturedWarnings warnings("zelva.link.records");
    TransportAccess history(dirs(), true);
    ASSERT_EQ(history.repairjobhist(), ZvResult::Done);
    EXPECT_EQ(fileBytes().size(), 3 * recordSize);
    EXPECT_NE(inodeOf(masterPath()), before) << "renamed over the history, not cut in place";
    // The open handle still leads to the old file of 5 x 108 = 540 bytes. The reader sees the 324
    // bytes of the new one after it has opened the name again.
    EXPECT_EQ(reader.size(), 5 * recordSize) << "the old file is left whole for its reader";
    EXPECT_EQ(reader.reopenIfReplaced(), RecordFile::Follow::Reopened);
    EXPECT_EQ(reader.size(), 3 * recordSize);
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages()[0].contains(QStringLiteral("2 whole record(s)")));

    // Checks that the access itself goes on with the new file: the record lands at 324, where the
    // empty ones were cut, and is linked to TAN 2 at 216, known from the repair.
    transport t = withTan(2);
    ASSERT_EQ(history.appendtransport(t), ZvResult::Done);
    EXPECT_EQ(t.ownoffset, 324u);
    EXPECT_EQ(t.prevlink, 216u);
}

TEST_F(PlantHistory, RepairOfASoundHistoryOnlyClosesItsOpenTransports) {
    // Flags of one record before and after the repair. The closed bit decides: a record without it
    // gains closed and not-arrived, one with it stays as it is. Confirmation and mail bits
    // survive, while the open flag goes when the repair closes the record.
    struct Row {
        uint16_t before;
        uint16_t after;
    };
    const Row rows[] = {
        {0, transportFlagClosed | transportFlagNotArrived},
        {transportFlagClosed, transportFlagClosed},
        {transportFlagClosed | transportFlagNotArrived,
         transportFlagClosed | transportFlagNotArrived},
        {transportFlagConfirmed | transportFlagArrivalMail,
         transportFlagConfirmed | transportFlagArrivalMail | transportFlagClosed |
             transportFlagNotArrived},
        {transportFlagOpen, transportFlagClosed | transportFlagNotArrived},
        {transportFlagOpen | transportFlagClosed, transportFlagOpen | transportFlagClosed},
    };
    std::vector<transport> records;
    // Starts behind the zero record. The offset also serves as TAN, which gives each record a TAN
    // of its own.
    uint32_t pos = recordSize;
    for (const Row& row : rows) {
        records.push_back(storedAt(pos, pos, row.before));
        pos += recordSize;
    }
    // The six rows fill the offsets 108 to 648; three closed records up to 972 bring the file to
    // ten records.
    for (; pos < 10 * recordSize; pos += recordSize)
        records.push_back(storedAt(pos, pos, transportFlagClosed));
    writeMaster(records);
    const ino_t before = inodeOf(masterPath());

    TransportAccess history(dirs(), true);
    ASSERT_EQ(history.repairjobhist(), ZvResult::Done);
    // Without a tail to cut, the flags are written into the existing file, so programs that hold
    // it open see the change without reopening.
    EXPECT_EQ(inodeOf(masterPath()), before) << "a sound history is not rewritten";
    ASSERT_EQ(fileBytes().size(), 10 * recordSize);
    EXPECT_EQ(onFile(0).flags, 0) << "the zero record is no transport";
    for (size_t i = 0; i < std::size(rows); ++i) {
        const transport t = onFile(records[i].ownoffset);
        EXPECT_EQ(t.flags, rows[i].after) << i;
        transport expected = records[i];
        expected.flags = rows[i].after;
        EXPECT_EQ(bytesOf(t), bytesOf(expected)) << i << ": nothing else changes";
    }
}

TEST_F(PlantHistory, RepairOfShortOrMissingHistories) {
    TransportAccess history(dirs(), true);
    EXPECT_EQ(history.repairjobhist(), ZvResult::NotOpen) << "no history yet";

    struct Case {
        const char* what;
        QByteArray content;
    };
    // Neither file has one whole record, so nothing can be kept. The repair still succeeds and
    // leaves a file of length 0, unlike the missing history above, which gives NotOpen and is not
    // created.
    const Case cases[] = {{"empty", {}}, {"less than a record", QByteArray(50, 'x')}};
    for (const Case& c : cases) {
        dir.writeFile(QStringLiteral("Data/") + historyFileName(), c.content);
        const CapturedWarnings quiet("zelva.link.records");
        EXPECT_EQ(history.repairjobhist(), ZvResult::Done) << c.what;
        EXPECT_TRUE(QFile::exists(masterPath())) << c.what;
        EXPECT_EQ(fileBytes().size(), 0) << c.what;
    }
    transport t = withTan(0);
    // The same access goes on after the file was replaced twice under its name; an append to the
    // empty file writes the zero record first, as for a new history.
    ASSERT_EQ(history.appendtransport(t), ZvResult::Done);
    EXPECT_EQ(t.ownoffset, 108u) << "a history started anew begins with the zero record";
}

TEST_F(PlantHistory, RepairThatCannotBuildItsCopyLeavesTheHistory) {
    std::vector<transport> records;
    for (uint32_t pos = recordSize; pos < 20 * recordSize; pos += recordSize)
        records.push_back(storedAt(pos, pos, 0));
    // The odd 10 bytes force the repair to build a copy: the file has 20 x 108 + 10 = 2170 bytes,
    // and the copy would need 2160.
    writeMaster(records, QByteArray(10, 'x'));
    const QByteArray before = fileBytes();
    TransportAccess history(dirs(), true);
    {
        // Room for half the copy.
        const FileSizeLimit limit(10 * recordSize);
        // The copy has to be complete before anything in the history changes. Closing the
        // transports first would leave a half-repaired file when the copy fails, as it does here
        // at 1080 bytes.
        EXPECT_EQ(history.repairjobhist(), ZvResult::Refused);
    }
    EXPECT_EQ(fileBytes(), before) << "not even an open transport is closed";
    EXPECT_EQ(QDir(dir.dataDir()).entryList(QDir::Files), QStringList{historyFileName()})
        << "the unfinished copy is gone";
}

TEST_F(PlantHistory, CloseOpenTransportsFillsTheTable) {
    // Both records of TAN 7 are heads of their own, without a link between them. The table must
    // hold 324 because that record comes later in the file, not because a chain leads there.
    writeMaster({storedAt(108, 7, 0), storedAt(216, 8, transportFlagClosed), storedAt(324, 7, 0)});
    TransportAccess history(dirs(), true);
    history.closeopentransports();
    EXPECT_EQ(onFile(108).flags, transportFlagClosed | transportFlagNotArrived);
    EXPECT_EQ(onFile(216).flags, transportFlagClosed);
    EXPECT_EQ(onFile(324).flags, transportFlagClosed | transportFlagNotArrived);
    EXPECT_EQ(history.findTAN(Tan{7}), HistoryOffset{324});
    EXPECT_EQ(history.findTAN(Tan{8}), HistoryOffset{216});
}

TEST_F(PlantHistory, ThreadsOfOneProgramShareTheAccess) {
    constexpr int perThread = 300;
    constexpr uint32_t tansPerThread = 5;
    TransportAccess history(dirs(), true);
    const auto append = [&](uint32_t firstTan) {
        for (int i = 0; i < perThread; ++i) {
            // Each thread cycles through five TANs, 100 to 104 or 200 to 204, so each TAN gets 60
            // records and the two threads share no chain. What they do share is the file's end,
            // the table and the read position.
            transport t = withTan(firstTan + static_cast<uint32_t>(i) % tansPerThread);
            EXPECT_EQ(history.appendtransport(t), ZvResult::Done);
        }
    };
    std::thread first(append, 100);
    std::thread second(append, 200);
    // Here to disturb the writers; its results are not checked, since a read before the first
    // append rightly finds nothing.
    std::thread reader([&] {
        transport t{};
        for (int i = 0; i < perThread; ++i)
            history.readtransport(t, FahrtReadMode::Last);
    });
    first.join();
    second.join();
    reader.join();

    const QByteArray bytes = fileBytes();
    // 601 records of 108 bytes, the zero record included. Two appends at the same offset would
    // leave the file shorter.
    ASSERT_EQ(bytes.size(), (1 + 2 * perThread) * qsizetype{recordSize});
    std::map<uint32_t, int> chainHeads;
    for (uint32_t pos = recordSize; pos < static_cast<uint32_t>(bytes.size()); pos += recordSize) {
        transport t;
        std::memcpy(&t, bytes.constData() + pos, recordSize);
        ASSERT_EQ(t.ownoffset, pos);
        // A record is either a head or must be named by the nextlink of the record it points back
        // to. Looking up and storing a TAN has to be one step with the write, or two records could
        // claim the same predecessor.
        if (t.prevlink == pos)
            ++chainHeads[t.tan];
        else
            EXPECT_EQ(onFile(t.prevlink).nextlink, pos) << pos;
    }
    EXPECT_EQ(chainHeads.size(), 2 * tansPerThread);
    // A second head would mean that an append missed the record of its TAN before it.
    for (const auto& [tan, heads] : chainHeads)
        EXPECT_EQ(heads, 1) << "TAN " << tan << " is one chain";
}

// The event processing starts transports without a TAN; the number made for one of them must not
// join it to a transport whose TAN the plant gave, nor the other way round.
TEST_F(PlantHistory, MadeUpTanIsNoChainOfAPlantTanWithTheSameNumber) {
    TransportAccess history(dirs(), true);
    transport started = withTan(0);
    ASSERT_EQ(history.appendtransport(started), ZvResult::Done);
    ASSERT_EQ(started.ownoffset, 108u);
    ASSERT_EQ(started.tan, 108u);
    // Kept to show that the later appends do not touch this record: joined by TAN 108, it would
    // get 216 as its nextlink.
    const QByteArray startedBytes = bytesOf(onFile(108));

    transport given = withTan(108);
    ASSERT_EQ(history.appendtransport(given), ZvResult::Done);
    EXPECT_EQ(given.ownoffset, 216u);
    EXPECT_EQ(given.prevlink, 216u) << "the first record of TAN 108";
    EXPECT_EQ(bytesOf(onFile(108)), startedBytes) << "the made-up transport is left alone";

    // Two earlier records now carry TAN 108. The chain has to go on from the plant's at 216, not
    // from the made-up one at 108.
    transport later = withTan(108);
    ASSERT_EQ(history.appendtransport(later), ZvResult::Done);
    EXPECT_EQ(later.prevlink, 216u);
    EXPECT_EQ(onFile(216).nextlink, 324u);
    EXPECT_EQ(bytesOf(onFile(108)), startedBytes);
    EXPECT_EQ(history.findTAN(Tan{108}), HistoryOffset{324});
}

TEST_F(PlantHistory, MadeUpAndPlantTansOfOneNumberKeepTheirOwnChains) {
    // One append: a TAN (0: none, the record makes one up), or a copy of the record of an
    // earlier step appended again (as its confirmation is); the history may be opened afresh
    // first, as at the next start of the program.
    struct Step {
        // Has no effect when copyOf is set, as the whole record is then replaced by the copy.
        uint32_t tan;
        int copyOf = -1;
        // A new access has to tell made-up TANs from given ones by what is in the file.
        bool restartFirst = false;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps; // the record of step i lands at (i + 1) x 108
        // The expected TAN, prevlink and nextlink, one entry for each step.
        std::vector<uint32_t> tans;
        std::vector<uint32_t> prev;
        std::vector<uint32_t> next;
    };
    // Take the confirmation case: step 0 lands at 108 and gets TAN 108; its copy at 216 links back
    // to 108; the plant's TAN 108 at 324 begins a chain of its own, which the last record at 432
    // joins. In the last two cases the record at 216 has TAN 216, its own offset, just as a
    // made-up one would, so the record at 324 does not join it and becomes a head.
    const Case cases[] = {
        {"plant TAN equal to the made-up TAN of the record before",
         {{0}, {108}, {108}},
         {108, 108, 108},
         {108, 216, 216},
         {0, 324, 0}},
        {"plant TAN equal to the made-up TAN of a record further back",
         {{0}, {7}, {9}, {108}, {7}, {108}},
         {108, 7, 9, 108, 7, 108},
         {108, 216, 324, 432, 216, 432},
         {0, 540, 0, 648, 0, 0}},
        {"made-up TAN after a plant TAN with that number",
         {{216}, {0}, {216}},
         {216, 216, 216},
         {108, 216, 108},
         {324, 0, 0}},
        {"made-up TANs never join each other",
         {{0}, {0}, {0}},
         {108, 216, 324},
         {108, 216, 324},
         {0, 0, 0}},
        {"the confirmation of a made-up transport follows it, a plant TAN does not",
         {{0}, {0, 0}, {108}, {108}},
         {108, 108, 108, 108},
         {108, 108, 324, 324},
         {216, 0, 432, 0}},
        {"a plant TAN after a start that read the history",
         {{0}, {108, -1, true}, {216}, {0}, {216, -1, true}, {108}},
         {108, 108, 216, 432, 216, 108},
         {108, 216, 324, 432, 324, 216},
         {0, 648, 540, 0, 0, 0}},
        {"a start between a made-up transport and its confirmation",
         {{0}, {0, 0, true}, {108}},
         {108, 108, 108},
         {108, 108, 324},
         {216, 0, 0}},
        {"a start after the confirmation of a made-up transport",
         {{0}, {0, 0}, {108, -1, true}},
         {108, 108, 108},
         {108, 108, 324},
         {216, 0, 0}},
        {"a plant TAN equal to the made-up TAN of its own record ends its chain",
         {{216}, {216}, {216}},
         {216, 216, 216},
         {108, 108, 324},
         {216, 0, 0}},
        {"the same across a start, which leaves that record out of the table",
         {{216}, {216}, {216, -1, true}},
         {216, 216, 216},
         {108, 108, 324},
         {216, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(masterPath());
        auto history = std::make_unique<TransportAccess>(dirs(), true);
        std::vector<transport> stored;
        for (const Step& step : c.steps) {
            if (step.restartFirst) {
                // Stands for a restart of the program: what the old access held in memory is lost,
                // and the repair below fills the new table from the file.
                history = std::make_unique<TransportAccess>(dirs(), true);
                const CapturedWarnings quiet("zelva.link.records");
                ASSERT_EQ(history->repairjobhist(), ZvResult::Done);
            }
            transport t = withTan(step.tan);
            if (step.copyOf >= 0) {
                // Read from the file and not from withTan, so the copy brings its offset and links
                // along with the TAN.
                t = onFile(stored[static_cast<size_t>(step.copyOf)].ownoffset);
                t.flags |= transportFlagClosed | transportFlagConfirmed;
            }
            ASSERT_EQ(history->appendtransport(t), ZvResult::Done);
            stored.push_back(t);
        }
        // Checked after the last step, because an append also changes an earlier record. Flags are
        // left out, as the repair at a restart may close transports.
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const transport t = onFile(static_cast<uint32_t>((i + 1) * recordSize));
            EXPECT_EQ(t.ownoffset, (i + 1) * recordSize) << i;
            EXPECT_EQ(t.tan, c.tans[i]) << i;
            EXPECT_EQ(t.prevlink, c.prev[i]) << i;
            EXPECT_EQ(t.nextlink, c.next[i]) << i;
            // The caller's nextlink is not compared: a later append sets it in the file, not in
            // the record the caller holds.
            EXPECT_EQ(stored[i].prevlink, c.prev[i]) << i << ": the caller's record";
        }
    }
}
