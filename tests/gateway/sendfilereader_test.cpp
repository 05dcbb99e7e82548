/*
 * Puts send files into a data directory, byte by byte where a test needs a torn or grown one, and
 * checks what SendFileReader delivers, keeps and deletes. Files are read in name order, and the
 * command number in a record tells which one came out. A finished file goes only when a newer one
 * has content and nobody holds its lock. The date the reader sees is the fixture's own, so file
 * names can be foretold.
 */
#include "apps/gateway/sendfilereader.h"

#include "platform/zvpath.h"
#include "shared/link/sendqueue.h"
#include "shared/model/zvdatetime.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <vector>

namespace {

ZvDateTime at(int year, int month, int day, int hour = 12) {
    return *encodeDateTime({year, month, day, hour, 0, 0, 0});
}

class SendFileReaderTest : public ::testing::Test {
  protected:
    // The lambda looks at today on each call, so a test that assigns a new date changes the
    // reader's date from then on.
    SendFileReaderTest() : reader(data.dataDir(), [this] { return today; }) {}

    QString canData() const { return zvpath::join(data.dataDir(), QStringLiteral("CAN-Data")); }
    QString file(const QString& name) const { return zvpath::join(canData(), name); }

    QStringList sendFiles() const {
        return QDir(canData()).entryList({QStringLiteral("ZV20SendCAN*")}, QDir::Files, QDir::Name);
    }

    // Builds count records back to back, just as the structs lie in memory, 32 bytes each. The
    // command is one byte, so numbers wrap: record 256 carries 0 again.
    static QByteArray records(int from, int count) {
        QByteArray bytes;
        for (int i = from; i < from + count; ++i) {
            const canmsg20 m = maketelegram(3, 252, 5, static_cast<uint8_t>(i), {});
            bytes.append(reinterpret_cast<const char*>(&m), sizeof m);
        }
        return bytes;
    }

    // Without append the file's old content is cut off. A failed ASSERT here leaves only this
    // helper; the test itself runs on, already marked as failed.
    void writeFile(const QString& name, const QByteArray& content, bool append = false) {
        QDir().mkpath(canData());
        QFile f(file(name));
        ASSERT_TRUE(f.open(append ? QIODevice::Append : QIODevice::WriteOnly));
        ASSERT_EQ(f.write(content), content.size());
    }

    // Commands of every record the reader delivers until it has nothing more.
    std::vector<int> readAll() {
        std::vector<int> commands;
        canmsg20 m{};
        // NothingNew, NoFile and Incomplete end the loop alike, so a test that must tell them
        // apart calls readsendcan itself.
        while (reader.readsendcan(m) == SendRead::Delivered)
            commands.push_back(m.command);
        return commands;
    }

    // Members are built in this order, and the reader needs the directory and the date, so it
    // stays last.
    TestDataDir data;
    ZvDateTime today = at(2026, 12, 16);
    SendFileReader reader;
};

TEST_F(SendFileReaderTest, StartClearsOldSendFilesAndLeavesOneEmptyFile) {
    writeFile(QStringLiteral("ZV20SendCAN202612150003.CAN"), records(0, 2));
    writeFile(QStringLiteral("ZV20SendCAN202612160000.CAN"), records(0, 1));
    writeFile(QStringLiteral("ZV20SendCAN_copy.CAN"), records(0, 1));

    reader.clearsendfiles();

    EXPECT_EQ(sendFiles(), QStringList({"ZV20SendCAN202612160000.CAN", "ZV20SendCAN_copy.CAN"}));
    // The old file of this name held one record; size 0 shows that its content is gone.
    EXPECT_EQ(QFileInfo(file("ZV20SendCAN202612160000.CAN")).size(), 0);
    canmsg20 m{};
    EXPECT_EQ(reader.readsendcan(m), SendRead::NothingNew);
}

// Passing true moves on to a new name, false repeats the last one given. A change of day therefore
// shows only at the next true, which starts again at 0000.
TEST_F(SendFileReaderTest, NewFilesCountOnWithinADayAndRestartTheNextDay) {
    EXPECT_EQ(reader.sendcanname(true), "ZV20SendCAN202612160000.CAN");
    EXPECT_EQ(reader.sendcanname(false), "ZV20SendCAN202612160000.CAN");
    EXPECT_EQ(reader.sendcanname(true), "ZV20SendCAN202612160001.CAN");
    today = at(2026, 12, 17, 0);
    EXPECT_EQ(reader.sendcanname(false), "ZV20SendCAN202612160001.CAN");
    EXPECT_EQ(reader.sendcanname(true), "ZV20SendCAN202612170000.CAN");
}

TEST_F(SendFileReaderTest, NewFileNeverReplacesOneAndAlwaysSortsLast) {
    reader.clearsendfiles(); // ...0000 of 16 December
    // The clock set back by a day: the new file still comes after the newest one.
    today = at(2026, 12, 15);
    // Name order is reading order: a file named for the 15th would sort before the one in use, so
    // the newer date is kept and the number goes up.
    EXPECT_TRUE(reader.newsendfile());
    EXPECT_EQ(sendFiles(),
              QStringList({"ZV20SendCAN202612160000.CAN", "ZV20SendCAN202612160001.CAN"}));
    // Two files exist: the writers are not moved on further.
    EXPECT_FALSE(reader.newsendfile());
    EXPECT_EQ(sendFiles().size(), 2);
}

TEST_F(SendFileReaderTest, RotatesPast3200000BytesAndMovesOnOnceTheNewFileHasContent) {
    reader.clearsendfiles();
    const QString first = sendFiles().at(0);
    SendQueue writer(data.dataDir());
    // 100,000 records fill exactly 3,200,000 bytes; the one after them passes the mark.
    writeFile(first, records(0, 100'000) + records(7, 1), true);

    canmsg20 m{};
    for (int i = 0; i < 100'000; ++i)
        ASSERT_EQ(reader.readsendcan(m), SendRead::Delivered) << i;
    // The 100,000th record ends exactly at 3,200,000 bytes, which is not yet past the mark. The
    // next ends at 3,200,032 and brings the second file.
    EXPECT_EQ(sendFiles().size(), 1);
    ASSERT_EQ(reader.readsendcan(m), SendRead::Delivered);
    EXPECT_EQ(m.command, 7);
    ASSERT_EQ(sendFiles().size(), 2);
    EXPECT_EQ(reader.readsendcan(m), SendRead::NothingNew);
    EXPECT_TRUE(QFileInfo::exists(file(first)));

    canmsg20 next = maketelegram(3, 252, 5, 42, {});
    // The writer was made while only the first file existed, yet this record lands in the second:
    // it finds its file after the rotation, not once at construction.
    ASSERT_EQ(writer.sendcan(next, true), ZvResult::Done);
    ASSERT_EQ(reader.readsendcan(m), SendRead::Delivered);
    EXPECT_EQ(m.command, 42);
    EXPECT_FALSE(QFileInfo::exists(file(first)));
    EXPECT_EQ(reader.readPath(), file(sendFiles().at(0)));
    EXPECT_EQ(reader.readOffset(), 32);
}

TEST_F(SendFileReaderTest, FinishedFileIsDeletedOnlyOnceItsLockIsFree) {
    writeFile(QStringLiteral("ZV20SendCAN202612160000.CAN"), records(1, 2));
    writeFile(QStringLiteral("ZV20SendCAN202612160001.CAN"), records(3, 1));
    canmsg20 m{};
    for (int expected : {1, 2}) {
        ASSERT_EQ(reader.readsendcan(m), SendRead::Delivered);
        EXPECT_EQ(m.command, expected);
    }

    // A writer holds the finished file's lock: the reader neither waits nor deletes.
    const int fd = ::open(QFile::encodeName(file("ZV20SendCAN202612160000.CAN")).constData(),
                          O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A flock belongs to the opened file, not to the process, so this descriptor can keep out the
    // reader although both run in one process.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(reader.readsendcan(m), SendRead::NothingNew);
    EXPECT_EQ(reader.deferredRemovals(), 1u);
    EXPECT_TRUE(QFileInfo::exists(file("ZV20SendCAN202612160000.CAN")));

    // The writer appended a record before it let go: it is read, not deleted with the file.
    ASSERT_EQ(::lseek(fd, 0, SEEK_END), static_cast<off_t>(2 * sizeof(canmsg20)));
    // The descriptor was opened without O_APPEND and starts at 0; without the seek to byte 64 this
    // write would overwrite the first record.
    ASSERT_EQ(::write(fd, records(9, 1).constData(), sizeof(canmsg20)),
              static_cast<ssize_t>(sizeof(canmsg20)));
    ::close(fd);
    EXPECT_EQ(readAll(), std::vector<int>({9, 3}));
    EXPECT_EQ(sendFiles(), QStringList({"ZV20SendCAN202612160001.CAN"}));
}

// Ten of the second record's 32 bytes are there at first. The reader does not step over them, so
// once the other 22 arrive the record is read whole.
TEST_F(SendFileReaderTest, RecordStillBeingWrittenIsReadLater) {
    writeFile(QStringLiteral("ZV20SendCAN202612160000.CAN"),
              records(1, 1) + records(2, 1).left(10));
    EXPECT_EQ(readAll(), std::vector<int>({1}));
    canmsg20 m{};
    EXPECT_EQ(reader.readsendcan(m), SendRead::Incomplete);
    writeFile(QStringLiteral("ZV20SendCAN202612160000.CAN"), records(2, 1).mid(10), true);
    EXPECT_EQ(readAll(), std::vector<int>({2}));
}

TEST_F(SendFileReaderTest, TornTailOfACrashedWriterDoesNotBlockTheNewerFiles) {
    writeFile(QStringLiteral("ZV20SendCAN202612160000.CAN"),
              records(1, 1) + records(2, 1).left(10));
    writeFile(QStringLiteral("ZV20SendCAN202612160001.CAN"), records(3, 1));
    // With a newer file present, the ten bytes left of record 2 are given up and counted instead
    // of waited for, and the file is removed.
    EXPECT_EQ(readAll(), std::vector<int>({1, 3}));
    EXPECT_EQ(reader.tornTails(), 1u);
    EXPECT_EQ(sendFiles(), QStringList({"ZV20SendCAN202612160001.CAN"}));
}

TEST_F(SendFileReaderTest, NoSendFileAndAVanishedFileAreReadFromTheStart) {
    canmsg20 m{};
    EXPECT_EQ(reader.readsendcan(m), SendRead::NoFile);
    writeFile(QStringLiteral("ZV20SendCAN202612160000.CAN"), records(1, 2));
    writeFile(QStringLiteral("ZV20SendCAN202612160001.CAN"), records(3, 2));
    ASSERT_EQ(reader.readsendcan(m), SendRead::Delivered);
    // The file being read is deleted by hand: the next one is read from its first record.
    QFile::remove(file("ZV20SendCAN202612160000.CAN"));
    // Record 2 is lost with its file. The old offset of 32 must not carry over to the next file,
    // or record 3 would be skipped.
    EXPECT_EQ(readAll(), std::vector<int>({3, 4}));
}

} // namespace

namespace {

// A writer may append between the reader's look at the size and its lock: the count under the
// lock decides.
TEST_F(SendFileReaderTest, FileThatGrewBeforeTheLockIsKept) {
    writeFile(QStringLiteral("ZV20SendCAN202612160000.CAN"), records(1, 2));
    int64_t torn = -1;
    // The second argument is how far the caller has read. The file holds 64 bytes, so 32 leaves a
    // record unread and the file stays; 64 matches and it is removed.
    EXPECT_EQ(removeFinishedSendFile(file("ZV20SendCAN202612160000.CAN"), 32, torn),
              SendFileRemoval::Grew);
    EXPECT_TRUE(QFileInfo::exists(file("ZV20SendCAN202612160000.CAN")));
    EXPECT_EQ(removeFinishedSendFile(file("ZV20SendCAN202612160000.CAN"), 64, torn),
              SendFileRemoval::Removed);
    EXPECT_EQ(torn, 0);
    EXPECT_FALSE(QFileInfo::exists(file("ZV20SendCAN202612160000.CAN")));
}

} // namespace
