/*
 * Checks the two per-device status files, in which the record of a device starts at id * record
 * size, with 472 bytes a record in the first and 256 in the second. A typical test builds the
 * files with a reset, writes or damages records, then compares results and raw bytes. TZVBasic
 * leaves no descriptor open after a read, while StatusFiles keeps its file open until close and
 * must still follow a reset that puts a new file under the name. The caller sets the id in its
 * record before a read, since it chooses the place.
 */
#include "shared/model/statusfile.h"

#include "platform/zvpath.h"
#include "shared/model/zvbasic.h"
#include "tests/support/testdatadir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>

namespace {

template <typename Record> Record ofDevice(uint16_t id) {
    Record r{};
    r.id = id;
    return r;
}

// Compares the whole record, so a stray byte in a spare field counts too.
template <typename Record> bool emptyButId(const Record& r, uint16_t id) {
    Record expected{};
    expected.id = id;
    return std::memcmp(&r, &expected, sizeof r) == 0;
}

// Counts through /proc, so it needs Linux. The listing includes the dot entries and the descriptor
// opened for the listing itself, so the number is only good for comparing two calls. QDir::System
// brings in links to pipes and sockets.
qsizetype openDescriptors() {
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System).size();
}

class StatusFilesTest : public ::testing::Test {
  protected:
    void SetUp() override { basic.setdbdir(dir.dataDir()); }

    // Returns fewer bytes than asked for when the file ends first, which lets a test check length
    // and content at once.
    QByteArray bytesAt(const QString& path, qint64 pos, qint64 length) const {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(pos))
            return {};
        return file.read(length);
    }
    // Changes bytes without going through the status classes. ReadWrite keeps the rest of the
    // file, where WriteOnly alone would truncate it.
    void putAt(const QString& path, qint64 pos, const QByteArray& bytes) const {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(pos));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    TestDataDir dir;
    TZVBasic basic;
};

} // namespace

TEST_F(StatusFilesTest, ResetGivesEveryDeviceAnEmptyRecordAtItsPlace) {
    StatusFiles files(dir.dataDir());
    ASSERT_EQ(files.resetstatusfiles(), ZvResult::Done);

    // One record for each 16-bit id: 65536 * 472 = 30,932,992 bytes, and 65536 * 256 = 16,777,216.
    EXPECT_EQ(QFileInfo(statusFilePath(dir.dataDir())).size(), 65536 * 472);
    EXPECT_EQ(QFileInfo(status2FilePath(dir.dataDir())).size(), 65536 * 256);
    EXPECT_EQ(statusFilePath(dir.dataDir()), dir.dataDir() + "ZV20Status.zvw");
    EXPECT_EQ(status2FilePath(dir.dataDir()), dir.dataDir() + "ZV20Status2.zvw");
    // Both ends of the id range and two ids between. Id 0 alone would prove little, because a
    // stretch of zero bytes passes for its empty record.
    for (const uint16_t id : {0x0000, 0x0001, 0x1205, 0xFFFF}) {
        auto s = ofDevice<zvstatus>(id);
        ASSERT_EQ(basic.readstatus(s), ZvResult::Done) << id;
        EXPECT_TRUE(emptyButId(s, id)) << id;
        auto s2 = ofDevice<zvstatus2>(id);
        ASSERT_EQ(basic.readstatus2(s2), ZvResult::Done) << id;
        EXPECT_TRUE(emptyButId(s2, id)) << id;
    }
    const QByteArray lastId("\xFF\xFF", 2);
    EXPECT_EQ(bytesAt(statusFilePath(dir.dataDir()), 65535 * 472, 2), lastId);
    EXPECT_EQ(bytesAt(status2FilePath(dir.dataDir()), 65535 * 256, 2), lastId);
    EXPECT_TRUE(QFileInfo(statusFilePath(dir.dataDir())).permissions() & QFile::ReadOther)
        << "other programs and PCs read the status files";
}

TEST_F(StatusFilesTest, WritesLandAtIdTimesRecordSize) {
    StatusFiles files(dir.dataDir());
    ASSERT_EQ(files.resetstatusfiles(), ZvResult::Done);

    // At the last id, a write that starts too late would lengthen the file, and one that starts
    // too early would touch 0xFFFE, which is read at the end.
    auto s = ofDevice<zvstatus>(0xFFFF);
    s.written = 1;
    s.status = 0x81;
    s.errortimes[31] = 42066.5;
    auto s2 = ofDevice<zvstatus2>(0xFFFF);
    s2.version = 0x01020304;
    s2.spare73[182] = 0x5A;
    ASSERT_EQ(files.writestatus(s), ZvResult::Done);
    ASSERT_EQ(files.writestatus2(s2), ZvResult::Done);

    EXPECT_EQ(bytesAt(statusFilePath(dir.dataDir()), 65535 * 472, 472),
              QByteArray(reinterpret_cast<const char*>(&s), 472));
    EXPECT_EQ(bytesAt(status2FilePath(dir.dataDir()), 65535 * 256, 256),
              QByteArray(reinterpret_cast<const char*>(&s2), 256));
    EXPECT_EQ(QFileInfo(statusFilePath(dir.dataDir())).size(), 65536 * 472);
    EXPECT_EQ(QFileInfo(status2FilePath(dir.dataDir())).size(), 65536 * 256);

    auto back = ofDevice<zvstatus>(0xFFFF);
    ASSERT_EQ(files.readstatus(back), ZvResult::Done);
    EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0);
    auto neighbour = ofDevice<zvstatus>(0xFFFE);
    ASSERT_EQ(basic.readstatus(neighbour), ZvResult::Done);
    EXPECT_TRUE(emptyButId(neighbour, 0xFFFE));
}

TEST_F(StatusFilesTest, RecordWithAnotherIdIsRefused) {
    StatusFiles files(dir.dataDir());
    ASSERT_EQ(files.resetstatusfiles(), ZvResult::Done);
    // The length is passed because the bytes contain a zero, which would end a plain C string.
    // They put id 0x0001 where 0x1205 belongs, followed by a 7 that must not reach the caller. The
    // second file gets 0x1206, wrong by one.
    putAt(statusFilePath(dir.dataDir()), 0x1205 * 472, QByteArray("\x01\x00\x07", 3));
    putAt(status2FilePath(dir.dataDir()), 0x1205 * 256, QByteArray("\x06\x12", 2));

    auto s = ofDevice<zvstatus>(0x1205);
    EXPECT_EQ(basic.readstatus(s), ZvResult::Refused);
    EXPECT_TRUE(emptyButId(s, 0x1205)) << "the caller's record is left alone";
    EXPECT_EQ(files.readstatus(s), ZvResult::Refused);
    auto s2 = ofDevice<zvstatus2>(0x1205);
    EXPECT_EQ(basic.readstatus2(s2), ZvResult::Refused);
    EXPECT_EQ(files.readstatus2(s2), ZvResult::Refused);
}

TEST_F(StatusFilesTest, WritePastTheEndOfAShortFileIsRefused) {
    // A short file holds the records 0 to 2 and half of record 3.
    QByteArray shortFile(472 * 3 + 236, '\0');
    // Record 3 gets its id too, in the half that is there, so its refusal comes from the missing
    // bytes and not from a wrong id.
    for (const uint16_t id : {0, 1, 2, 3})
        std::memcpy(shortFile.data() + id * 472, &id, sizeof id);
    struct Case {
        const char* what;
        uint16_t id;
    };
    // The file has 1,652 bytes. Record 3 starts inside it at 1,416 but would end at 1,888; record
    // 5 would start at 2,360.
    const Case cases[] = {
        {"half of it on file", 3},
        {"starting beyond the end, leaving a hole", 5},
        {"the last device", 0xFFFF},
    };
    for (const Case& c : cases) {
        const QString path = dir.writeFile("Data/ZV20Status.zvw", shortFile);
        StatusFiles files(dir.dataDir());
        auto s = ofDevice<zvstatus>(c.id);
        s.written = 1;
        EXPECT_EQ(basic.readstatus(s), ZvResult::Refused) << c.what;
        EXPECT_EQ(files.writestatus(s), ZvResult::Refused) << c.what;
        // Asks for 2,360 bytes of a 1,652-byte file, so a match shows that it neither grew nor
        // changed.
        EXPECT_EQ(bytesAt(path, 0, 472 * 5), shortFile) << c.what << ": file length and bytes kept";
    }
    // Record 2 is whole, at bytes 944 to 1,415. Its write is accepted although the half record
    // behind it leaves the file length off the grid, for which reads are refused.
    auto inside = ofDevice<zvstatus>(2);
    inside.written = 1;
    StatusFiles files(dir.dataDir());
    EXPECT_EQ(files.writestatus(inside), ZvResult::Done) << "a whole record on file is written";
    EXPECT_EQ(QFileInfo(statusFilePath(dir.dataDir())).size(), shortFile.size());
}

// A missing file is told apart from a bad record: NotOpen here, Refused in the tests above.
TEST_F(StatusFilesTest, MissingFilesAreNotOpen) {
    StatusFiles files(dir.dataDir());
    auto s = ofDevice<zvstatus>(1);
    auto s2 = ofDevice<zvstatus2>(1);
    EXPECT_EQ(basic.readstatus(s), ZvResult::NotOpen);
    EXPECT_EQ(basic.readstatus2(s2), ZvResult::NotOpen);
    EXPECT_EQ(files.readstatus(s), ZvResult::NotOpen);
    EXPECT_EQ(files.writestatus(s), ZvResult::NotOpen);
    EXPECT_EQ(files.writestatus2(s2), ZvResult::NotOpen);
    EXPECT_FALSE(QFileInfo::exists(statusFilePath(dir.dataDir()))) << "a write creates nothing";
}

TEST_F(StatusFilesTest, BasicReadersKeepNoDescriptor) {
    const qsizetype before = openDescriptors();
    auto s = ofDevice<zvstatus>(0x1205);
    auto s2 = ofDevice<zvstatus2>(0x1205);
    EXPECT_EQ(basic.readstatus(s), ZvResult::NotOpen);
    EXPECT_EQ(openDescriptors(), before);

    StatusFiles files(dir.dataDir());
    ASSERT_EQ(files.resetstatusfiles(), ZvResult::Done);
    EXPECT_EQ(openDescriptors(), before) << "the reset keeps nothing open";
    EXPECT_EQ(basic.readstatus(s), ZvResult::Done);
    EXPECT_EQ(basic.readstatus2(s2), ZvResult::Done);
    EXPECT_EQ(openDescriptors(), before);

    EXPECT_EQ(files.readstatus(s), ZvResult::Done);
    EXPECT_EQ(openDescriptors(), before + 1) << "the plant link's reader keeps its file open";
    files.close();
    EXPECT_EQ(openDescriptors(), before);
}

// Two objects on one folder act as two programs. After the second reset the viewer's open
// descriptor belongs to the old file, so it has to go back to the name to see status 0 and then 5.
TEST_F(StatusFilesTest, KeptOpenReaderFollowsAReset) {
    StatusFiles mainProgram(dir.dataDir());
    ASSERT_EQ(mainProgram.resetstatusfiles(), ZvResult::Done);
    auto s = ofDevice<zvstatus>(0x0105);
    s.status = 3;
    ASSERT_EQ(mainProgram.writestatus(s), ZvResult::Done);

    StatusFiles viewer(dir.dataDir());
    auto seen = ofDevice<zvstatus>(0x0105);
    ASSERT_EQ(viewer.readstatus(seen), ZvResult::Done);
    EXPECT_EQ(seen.status, 3);

    ASSERT_EQ(mainProgram.resetstatusfiles(), ZvResult::Done);
    ASSERT_EQ(viewer.readstatus(seen), ZvResult::Done);
    EXPECT_EQ(seen.status, 0) << "the viewer reads the new records";
    s.status = 5;
    ASSERT_EQ(mainProgram.writestatus(s), ZvResult::Done) << "the writer follows too";
    ASSERT_EQ(viewer.readstatus(seen), ZvResult::Done);
    EXPECT_EQ(seen.status, 5);
}

// A program that holds the file open without looking at its name again never sees a reset part
// way: its file stays whole as it was, and the name leads to the new one.
TEST_F(StatusFilesTest, AResetLeavesTheFileAHandleHoldsWhole) {
    StatusFiles mainProgram(dir.dataDir());
    ASSERT_EQ(mainProgram.resetstatusfiles(), ZvResult::Done);
    auto s = ofDevice<zvstatus>(0x0105);
    s.status = 3;
    ASSERT_EQ(mainProgram.writestatus(s), ZvResult::Done);
    QFile held(statusFilePath(dir.dataDir()));
    // Unbuffered, so the read after the reset goes to the file and is not served from bytes
    // fetched earlier.
    ASSERT_TRUE(held.open(QIODevice::ReadOnly | QIODevice::Unbuffered));

    ASSERT_EQ(mainProgram.resetstatusfiles(), ZvResult::Done);
    // A reset that emptied the file in place would show here as a smaller size, or below as a
    // blank record.
    EXPECT_EQ(held.size(), 65536 * 472);
    ASSERT_TRUE(held.seek(0x0105 * qint64{sizeof(zvstatus)}));
    zvstatus seen{};
    ASSERT_EQ(held.read(reinterpret_cast<char*>(&seen), sizeof seen), qint64{sizeof seen});
    EXPECT_EQ(std::memcmp(&seen, &s, sizeof s), 0);
    auto named = ofDevice<zvstatus>(0x0105);
    ASSERT_EQ(basic.readstatus(named), ZvResult::Done);
    EXPECT_TRUE(emptyButId(named, 0x0105));
}

// The first file is reset before the second, and a failure there ends the reset.
TEST_F(StatusFilesTest, FailedResetOfTheFirstFileLeavesTheSecondAlone) {
    const QString second = dir.writeFile("Data/ZV20Status2.zvw", QByteArray("kept"));
    QDir().mkpath(statusFilePath(dir.dataDir())); // a folder where the first file belongs
    StatusFiles files(dir.dataDir());
    EXPECT_EQ(files.resetstatusfiles(), ZvResult::NotOpen);
    EXPECT_EQ(bytesAt(second, 0, 10), QByteArray("kept"));

    StatusFiles nowhere(zvpath::join(dir.root(), "NoSuchFolder"));
    EXPECT_EQ(nowhere.resetstatusfiles(), ZvResult::NotOpen);
}

namespace {

// True only if both calls compile. Nothing is executed, and a call that does not compile gives
// false instead of an error, so a test can demand that a mismatch is impossible.
template <typename File, typename Record>
constexpr bool readsAndWrites = requires(File file, Record record) {
    file.read(record);
    file.write(record);
};

} // namespace

TEST_F(StatusFilesTest, AStatusFileTakesOnlyItsOwnRecordType) {
    static_assert(readsAndWrites<StatusFile<zvstatus>, zvstatus>);
    static_assert(readsAndWrites<StatusFile<zvstatus2>, zvstatus2>);
    // The two files place the same id differently: 0x0203 is 515, which starts at 515 * 472 =
    // 243,080 in one and at 515 * 256 = 131,840 in the other.
    static_assert(!readsAndWrites<StatusFile<zvstatus>, zvstatus2>,
                  "a record of the second file would be read at the first file's places");
    static_assert(!readsAndWrites<StatusFile<zvstatus2>, zvstatus>);

    StatusFile<zvstatus2> file(status2FilePath(dir.dataDir()));
    ASSERT_EQ(file.reset(), ZvResult::Done);
    auto s2 = ofDevice<zvstatus2>(0x0203);
    s2.version = 7;
    ASSERT_EQ(file.write(s2), ZvResult::Done);
    auto back = ofDevice<zvstatus2>(0x0203);
    ASSERT_EQ(file.read(back), ZvResult::Done);
    EXPECT_EQ(back.version, 7u);
    EXPECT_EQ(bytesAt(file.path(), 0x0203 * 256, 2), QByteArray("\x03\x02", 2));
}

TEST_F(StatusFilesTest, ResetBuildsTheFileAtItsOwnPath) {
    // Any path, not only the two names in the shared data folder.
    const QString path = zvpath::join(dir.localDir(), "Status1.zvw");
    StatusFile<zvstatus> file(path);
    ASSERT_EQ(file.reset(), ZvResult::Done);
    EXPECT_EQ(QFileInfo(path).size(), 65536 * 472);
    EXPECT_FALSE(QFileInfo::exists(statusFilePath(dir.dataDir())));
    auto s = ofDevice<zvstatus>(0xFFFF);
    // readOnce takes only a path, so nothing the object above may hold can influence the answer.
    ASSERT_EQ(StatusFile<zvstatus>::readOnce(path, s), ZvResult::Done);
    EXPECT_TRUE(emptyButId(s, 0xFFFF));
}

namespace {

// A status file whose records 0 to n - 1 are whole and carry their ids, followed by `tail` bytes
// of the next record: what a write that failed part way leaves.
template <typename Record> QByteArray recordsAndTail(int n, int tail) {
    QByteArray bytes(n * qsizetype{sizeof(Record)} + tail, '\0');
    // The tail record gets its id too if both id bytes fit. With 200 zvstatus records and a tail
    // of 1, record 200 starts at 94,400 in a file of 94,401 bytes; 94,400 + 1 < 94,401 is false,
    // so the lone byte stays zero.
    for (uint16_t id = 0; id <= n && id * qsizetype{sizeof(Record)} + 1 < bytes.size(); ++id)
        std::memcpy(bytes.data() + id * qsizetype{sizeof(Record)}, &id, sizeof id);
    return bytes;
}

} // namespace

// Whole records carry the right ids here, so a refusal comes from the file length alone. The last
// case holds 200 records instead of 65536 and is still read: the length must be a multiple of the
// record size, not complete.
TEST_F(StatusFilesTest, AFileOffItsRecordGridIsNotTakenAsValid) {
    struct Case {
        const char* what;
        QByteArray status;
        QByteArray status2;
        ZvResult expected;
    };
    // 130 * 472 + 80 = 61,440 is off the grid of the first file. The same length would be exactly
    // 240 records of the second, so that one is 100 bytes longer.
    const Case cases[] = {
        {"cut by a full disk at 61,440 bytes", recordsAndTail<zvstatus>(130, 80),
         recordsAndTail<zvstatus2>(240, 100), ZvResult::Refused},
        {"one byte past a whole record", recordsAndTail<zvstatus>(200, 1),
         recordsAndTail<zvstatus2>(200, 1), ZvResult::Refused},
        {"one byte short of the last record", recordsAndTail<zvstatus>(200, 471),
         recordsAndTail<zvstatus2>(200, 255), ZvResult::Refused},
        {"whole records only", recordsAndTail<zvstatus>(200, 0), recordsAndTail<zvstatus2>(200, 0),
         ZvResult::Done},
    };
    ASSERT_EQ(cases[0].status.size(), 61440);
    for (const Case& c : cases) {
        dir.writeFile("Data/ZV20Status.zvw", c.status);
        dir.writeFile("Data/ZV20Status2.zvw", c.status2);
        StatusFiles files(dir.dataDir());
        // These records are whole in each case; 129 is the last whole one when 130 are on file.
        for (const uint16_t id : {0, 5, 129}) {
            auto s = ofDevice<zvstatus>(id);
            EXPECT_EQ(basic.readstatus(s), c.expected) << c.what << ", device " << id;
            EXPECT_EQ(files.readstatus(s), c.expected) << c.what << ", device " << id;
            auto s2 = ofDevice<zvstatus2>(id);
            EXPECT_EQ(basic.readstatus2(s2), c.expected) << c.what << ", device " << id;
            EXPECT_EQ(files.readstatus2(s2), c.expected) << c.what << ", device " << id;
        }
    }
}

// readRun reports Done even when a record in the run carries a wrong id, so the caller must ask
// holds for a record before using it.
TEST_F(StatusFilesTest, ARunReadTakesEachRecordOnlyWhereItCarriesItsOwnId) {
    StatusFiles files(dir.dataDir());
    ASSERT_EQ(files.resetstatusfiles(), ZvResult::Done);
    auto written = ofDevice<zvstatus>(0x0103);
    written.written = 1;
    written.status = 0x80;
    ASSERT_EQ(files.writestatus(written), ZvResult::Done);
    // Puts id 0x0107 at the place of 0x0105, which is index 4 of a run from 0x0101.
    putAt(statusFilePath(dir.dataDir()), 0x0105 * 472, QByteArray("\x07\x01", 2));

    // The length of the span sets how many records are read, here ids 0x0101 to 0x0108.
    std::vector<zvstatus> run(8);
    ASSERT_EQ(files.status().readRun(0x0101, std::span(run)), ZvResult::Done);
    for (size_t i = 0; i < run.size(); ++i)
        EXPECT_EQ(StatusFile<zvstatus>::holds(0x0101, run, i), i != 4) << "record " << i;
    EXPECT_EQ(run[2].status, 0x80);

    // A second record after 0xFFFF would lie past the end of the file, so the run is refused as a
    // whole.
    std::vector<zvstatus> pastTheEnd(2);
    EXPECT_EQ(files.status().readRun(0xFFFF, std::span(pastTheEnd)), ZvResult::Refused);
    // Records 0 to 7 are whole here; the single byte after record 199 is enough for a refusal.
    dir.writeFile("Data/ZV20Status.zvw", recordsAndTail<zvstatus>(200, 1));
    EXPECT_EQ(files.status().readRun(0, std::span(run)), ZvResult::Refused)
        << "a file off its record grid";
}
