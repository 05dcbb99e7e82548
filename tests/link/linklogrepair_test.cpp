/*
 * Tests repaircanfile, which rebuilds a log file from its good records: those whose time lies in
 * the file's hour and whose position matches the place where they stand. The survivors move
 * together, get new offsets and go into a copy that is renamed over the original. NewestFile
 * leaves a file with a sound end alone, while OpenFile rewrites the file the reader has open. When
 * the copy, the rename or the removal of a file fails, the answer is Refused and the file keeps
 * its bytes; the tests bring this about with a locked folder and a limit on file size.
 */
#include "shared/link/linklogreader.h"

#include "shared/model/zvclock.h"
#include "tests/link/linklogtest.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace logtest;

namespace {

class LogRepairTest : public LinkLogTest {
  protected:
    // Hidden files are listed too, so a copy left behind under a dot name would be seen. Sorting
    // by name lets the result be compared with a fixed list.
    QStringList filesInLogFolder() const {
        return QDir(logFolder(dir)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

// Keeps the log folder from changes while this lives. Locked: no file can be created, removed or
// renamed in it, by the immutable flag where the tests may set it (as root, who may write into
// read-only folders), else by read-only rights. AppendOnly: files can be created but not removed
// or renamed over, which only the append-only flag gives.
class FolderLock {
  public:
    enum Kind { Locked, AppendOnly };

    // Locked first takes away the write permission and then tries whether that is enough. If a
    // file can still be created, and for AppendOnly in any case, a flag is set on the folder
    // itself. The flags already there are read first and kept.
    FolderLock(const QString& path, Kind kind) : m_path(QFile::encodeName(path)) {
        if (kind == Locked) {
            ::chmod(m_path.constData(), 0555);
            // m_flag stays 0 on this way out, which tells holds() that the permissions alone do
            // the work.
            if (!canCreate())
                return;
        }
        m_fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        m_flag = kind == Locked ? FS_IMMUTABLE_FL : FS_APPEND_FL;
        int flags = 0;
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= m_flag;
            // Fails without the needed privilege or on a file system that lacks the flag. holds()
            // then answers no and the test is skipped.
            m_flagSet = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    // The flag has to go before the permissions, because Linux refuses chmod on an immutable or
    // append-only folder. The flags are read again so that only the one set here is cleared.
    ~FolderLock() {
        if (m_flagSet) {
            int flags = 0;
            ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags);
            flags &= ~m_flag;
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
        }
        if (m_fd >= 0)
            ::close(m_fd);
        ::chmod(m_path.constData(), 0755);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // True if the flag is set, or if none was needed and creating a file still fails. If a flag
    // was tried and refused, m_flag is not 0 and the answer is no.
    bool holds() const { return m_flagSet || (m_flag == 0 && !canCreate()); }

  private:
    // Creates a file to find out, since the permission bits say nothing about root, who gets past
    // them. The probe is removed at once so that it does not turn up in the folder's listing.
    bool canCreate() const {
        const QByteArray probe = m_path + "/probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
        ::unlink(probe.constData());
        return true;
    }

    QByteArray m_path;
    // Stays open as long as the lock lives, because the destructor clears the flag through it; -1
    // where the permissions were enough.
    int m_fd = -1;
    int m_flag = 0;
    bool m_flagSet = false;
};

} // namespace

TEST_F(LogRepairTest, NewestFileOf100BytesKeepsItsThreeRecords) {
    writeLog(dir, hour(13), bytesOf(hourOfRecords(hour(13), 2)) + "older");
    const std::vector<canmsg20> records = hourOfRecords(hour(14), 3);
    // 3 * 32 + 4 = 100 bytes. The four bytes at the end are the one damaged record that the
    // warning counts.
    const QString path = writeLog(dir, hour(14), bytesOf(records) + "torn");
    const CapturedWarnings warnings("zelva.messagelog");
    LinkLogReader log = reader();
    ASSERT_EQ(log.repaircanfile(LogRepair::NewestFile), ZvResult::Done);
    EXPECT_EQ(fileContent(path), bytesOf(records));
    EXPECT_EQ(log.filesize(), 0) << "the repaired file is closed";
    EXPECT_EQ(fileContent(logPath(dir, hour(13))).size(), 2 * 32 + 5) << "older files untouched";
    // The list also shows that no copy was left behind.
    EXPECT_EQ(filesInLogFolder(),
              QStringList({canLogFileName(hour(13)), canLogFileName(hour(14))}));
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages()[0].contains(path));
    EXPECT_TRUE(warnings.messages()[0].contains("1 damaged record(s) removed, 3 kept"));
}

TEST_F(LogRepairTest, NewestFileWithASoundEndIsLeftAlone) {
    std::vector<canmsg20> records = hourOfRecords(hour(14), 3);
    records[1].time = 0; // damaged in the middle, but the end is where it should be
    const QString path = writeLog(dir, hour(14), bytesOf(records));
    // A rewrite ends with a copy taking the file's name, which would change the inode even if all
    // bytes came out the same.
    const ino_t before = inodeOf(path);
    LinkLogReader log = reader();
    ASSERT_EQ(log.repaircanfile(LogRepair::NewestFile), ZvResult::Done);
    EXPECT_EQ(fileContent(path), bytesOf(records));
    EXPECT_EQ(inodeOf(path), before) << "not even rewritten";
}

TEST_F(LogRepairTest, SmallOrEmptyNewestFile) {
    struct Case {
        const char* what;
        int bytes;
        bool remains;
    };
    // Twenty bytes are less than one record of 32, so nothing can be kept and the file is removed.
    // An empty file has no damage and stays.
    const Case cases[] = {
        {"no whole record", 20, false},
        {"empty", 0, true},
    };
    for (const Case& c : cases) {
        const QString path = writeLog(dir, hour(14), QByteArray(c.bytes, '\x05'));
        LinkLogReader log = reader();
        EXPECT_EQ(log.repaircanfile(LogRepair::NewestFile), ZvResult::Done) << c.what;
        EXPECT_EQ(QFileInfo::exists(path), c.remains) << c.what;
    }
}

TEST_F(LogRepairTest, NothingToRepair) {
    LinkLogReader log = reader();
    EXPECT_EQ(log.repaircanfile(LogRepair::NewestFile), ZvResult::NotFound) << "no folder";
    // A missing folder and an empty one give the same answer, so a caller cannot tell them apart
    // by it.
    QDir().mkpath(logFolder(dir));
    EXPECT_EQ(log.repaircanfile(LogRepair::NewestFile), ZvResult::NotFound) << "no log file";
    EXPECT_EQ(log.repaircanfile(LogRepair::OpenFile), ZvResult::NotOpen) << "no file open";
}

TEST_F(LogRepairTest, EveryRecordThatFitsIsKeptAtItsNewOffsetWithItsLine) {
    const ZvDateTime t = at(3, 14, 10);
    // The records stand at 0, 32, 64, 96, 128 and 160. The second claims 0 but stands at 32, so it
    // goes, as do the fourth and fifth for their times. Commands 1, 3 and 6 remain and move to 0,
    // 32 and 64.
    std::vector<canmsg20> stored = {
        message(0, t, 1, 3),
        message(0, t + 0.001, 2), // not where its position word says
        message(64, t + 0.002, 3, 9),
        message(96, 0, 4),                // no time
        message(128, hour(15) + 0.01, 5), // another hour
        message(160, t + 0.003, 6, 15),
    };
    // The seven extra bytes spoil the end of the file; with a sound end NewestFile would not touch
    // the damage further up.
    const QString path = writeLog(dir, hour(14), bytesOf(stored) + QByteArray(7, '\x01'));
    LinkLogReader log = reader();
    ASSERT_EQ(log.repaircanfile(LogRepair::NewestFile), ZvResult::Done);
    const std::vector<canmsg20> kept = recordsOf(fileContent(path));
    ASSERT_EQ(kept.size(), 3u);
    const struct {
        uint8_t command;
        uint32_t offset;
        uint8_t line;
    } expected[] = {{1, 0, 3}, {3, 32, 9}, {6, 64, 15}};
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].command, expected[i].command) << i;
        EXPECT_EQ(canOffset(kept[i]), expected[i].offset) << i;
        EXPECT_EQ(canLine(kept[i]), expected[i].line) << i;
    }
    canmsg20 m{};
    // Reading the file through shows that the new offsets pass the reader's own check.
    ASSERT_EQ(log.readcan(m, CanReadMode::First), ZvResult::Done);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(log.readcan(m, CanReadMode::Next), ZvResult::Done) << "readable in order";
    EXPECT_EQ(m.command, 6);
}

// The repair judges a record by the file alone. A PC whose clock runs days behind the gateway's
// would otherwise take every record of the newest hour for damaged and wipe them.
TEST_F(LogRepairTest, RecordsAheadOfThisPCsClockAreKept) {
    // Seen from the 3rd at 10:00, the records of the 8th at 14:00 are more than five days ahead.
    // The reader's limit is two days, so the repair must not apply it.
    zvclock::setFixed(at(3, 10, 0));
    const ZvDateTime ahead = at(8, 14);
    const std::vector<canmsg20> records = hourOfRecords(ahead, 4);
    const QString path = writeLog(dir, ahead, bytesOf(records) + "torn");
    LinkLogReader log = reader();
    ASSERT_EQ(log.repaircanfile(LogRepair::NewestFile), ZvResult::Done);
    EXPECT_EQ(fileContent(path), bytesOf(records));
}

TEST_F(LogRepairTest, OpenFileIsRewrittenWithoutACheck) {
    std::vector<canmsg20> older = hourOfRecords(hour(13), 3);
    // This record stands at 32, so position 7 marks it as damaged. The end of the file is still
    // sound, which would be enough for NewestFile to leave it alone.
    older[1].position = 7;
    const QString olderPath = writeLog(dir, hour(13), bytesOf(older));
    const QString newestPath = writeLog(dir, hour(14), bytesOf(hourOfRecords(hour(14), 1)) + "x");
    LinkLogReader log = reader();
    canmsg20 m{};
    // This read makes the file of 13:00 the open one, which is the file the repair below works on.
    ASSERT_EQ(log.readcan(m, CanReadMode::AtOffset, 0, hour(13)), ZvResult::Done);
    ASSERT_EQ(log.repaircanfile(LogRepair::OpenFile), ZvResult::Done);
    const std::vector<canmsg20> kept = recordsOf(fileContent(olderPath));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].command, older[2].command);
    EXPECT_EQ(canOffset(kept[1]), 32u);
    EXPECT_EQ(fileContent(newestPath).size(), 33) << "the newest file was not asked for";
}

// Where the folder takes no change, a repair that cannot be carried out says so.
TEST_F(LogRepairTest, RepairThatCannotBeCarriedOutLeavesTheFileAsItWas) {
    struct Case {
        const char* what;
        FolderLock::Kind lock;
        QByteArray stored;
    };
    // Each case stops the repair at another step: creating the copy, removing a file without a
    // whole record, and renaming the copy over the original. An append-only folder still lets the
    // copy be created, so the last case gets as far as the rename.
    const Case cases[] = {
        {"no copy can be created", FolderLock::Locked,
         bytesOf(hourOfRecords(hour(14), 3)) + "torn"},
        {"the file cannot be removed", FolderLock::Locked, QByteArray(20, '\x05')},
        {"the copy cannot take the file's name", FolderLock::AppendOnly,
         bytesOf(hourOfRecords(hour(14), 3)) + "torn"},
    };
    for (const Case& c : cases) {
        const QString path = writeLog(dir, hour(14), c.stored);
        LinkLogReader log = reader();
        {
            // The lock lives only in this block. It has to be gone before leftover copies can be
            // removed for the next case, which uses the same folder.
            const FolderLock locked(logFolder(dir), c.lock);
            if (!locked.holds())
                GTEST_SKIP() << c.what << ": this test cannot keep the folder from changes";
            EXPECT_EQ(log.repaircanfile(LogRepair::NewestFile), ZvResult::Refused) << c.what;
        }
        EXPECT_EQ(fileContent(path), c.stored) << c.what;
        // A copy that the folder did not let go of stays, under a name no reader takes.
        for (const QString& name : filesInLogFolder())
            EXPECT_TRUE(name == canLogFileName(hour(14)) || !isCanLogFileName(name))
                << c.what << ": " << name.toStdString();
        for (const QString& name : filesInLogFolder())
            if (name != canLogFileName(hour(14)))
                QFile::remove(zvpath::join(logFolder(dir), name));
    }
}

TEST_F(LogRepairTest, CopyThatCannotBeWrittenLeavesTheFileAsItWas) {
    // The write fails at once for a long file, only when the copy is finished for a short one.
    for (const int records : {1000, 200}) {
        // With the torn end these are 32004 and 6404 bytes, and the good records alone exceed the
        // limit of 4096 in both cases.
        const QByteArray damaged = bytesOf(hourOfRecords(hour(14), records)) + "torn";
        const QString path = writeLog(dir, hour(14), damaged);
        const CapturedWarnings warnings("zelva.messagelog");
        LinkLogReader log = reader();
        {
            const FileSizeLimit limit(4096);
            EXPECT_EQ(log.repaircanfile(LogRepair::NewestFile), ZvResult::Refused) << records;
        }
        EXPECT_EQ(fileContent(path), damaged) << records;
        // The folder is not locked here, so the unfinished copy can be removed and must not
        // remain.
        EXPECT_EQ(filesInLogFolder(), QStringList({canLogFileName(hour(14))})) << records;
        ASSERT_EQ(warnings.messages().size(), 1) << records;
        EXPECT_TRUE(warnings.messages()[0].contains("left as it was")) << records;
    }
}

// Programs list the log folder at any moment; no name the repair makes there may pass for an
// hour of the log, and the log file's own name changes hands in one rename.
TEST_F(LogRepairTest, NoOtherNameInTheFolderLooksLikeALogFile) {
    const QString path = writeLog(dir, hour(14), bytesOf(hourOfRecords(hour(14), 50)) + "torn");
    // Nonblocking, so that the read loop ends once the queue is empty instead of waiting for more.
    // The kernel queues the events while the repair runs, so no second thread is needed.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch starts after the log file was written, so that its own creation does not count
    // among the names made.
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(logFolder(dir)).constData(),
                                  IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE),
              0);
    LinkLogReader log = reader();
    ASSERT_EQ(log.repaircanfile(LogRepair::NewestFile), ZvResult::Done);

    QStringList made;
    QStringList movedIn;
    QStringList deleted;
    // Events are read in place through a cast pointer, so the buffer needs the alignment of
    // inotify_event.
    alignas(inotify_event) char buffer[16384];
    ssize_t length;
    while ((length = ::read(watch, buffer, sizeof buffer)) > 0) {
        // One read can return several events. Each is a header followed by len bytes of name, so
        // the step to the next one is the sum of both.
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const QString name = event->len ? QString::fromLocal8Bit(event->name) : QString();
            // A rename reports the old name and the new one as separate events. The name of the
            // copy is thus caught when it is created and again when it is given up.
            if (event->mask & (IN_CREATE | IN_MOVED_FROM))
                made.append(name);
            if (event->mask & IN_MOVED_TO)
                movedIn.append(name);
            if (event->mask & IN_DELETE)
                deleted.append(name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    for (const QString& name : made)
        EXPECT_FALSE(isCanLogFileName(name)) << name.toStdString();
    EXPECT_EQ(movedIn, QStringList({canLogFileName(hour(14))}));
    // Replacing a file by rename counts as a move. A delete event would mean that the original was
    // removed first, which leaves a moment without a log file.
    EXPECT_TRUE(deleted.isEmpty()) << "the log file is never missing";
    EXPECT_EQ(fileContent(path).size(), 50 * 32);
}
