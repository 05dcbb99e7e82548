/*
 * Starts the server on a small disk with a chosen amount of room and checks the three files the
 * start resets. Each test puts the earlier files in place first, then fills the disk, then calls
 * init(), because the filler has to take the room that the files leave. Afterwards a file must be
 * as it was or whole and empty, with the results in serverStart() to match. The second test goes
 * on to free the room and retry on the same link.
 */
#include "shared/link/zvfe.h"

#include "platform/zvpath.h"
#include "shared/model/progdisplay.h"
#include "tests/link/smalldisk.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/testdatadir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr uint64_t diskSize = 64 << 20;
// 16 KiB on a disk of 64 MiB, too little for any of the three resets.
constexpr uint64_t noRoom = 16 << 10;

// A file that the server start makes anew: every record empty but its index at its start.
struct ResetFile {
    QString name;
    qint64 recordSize;
    qint64 records;
    int indexBytes;

    qint64 size() const { return recordSize * records; }
    QByteArray empty() const {
        QByteArray bytes(size(), '\0');
        // The index is stored low byte first: with two index bytes, record 0x0105 begins with 05
        // 01. With one, only the low byte is kept.
        for (qint64 n = 0; n < records; ++n)
            for (int b = 0; b < indexBytes; ++b)
                bytes[n * recordSize + b] = static_cast<char>(n >> (8 * b));
        return bytes;
    }
    // The file as the last run left it: whole, every record with something in it.
    QByteArray lastRun() const {
        QByteArray bytes = empty();
        // Marks the last byte of each record, behind the index, so this content differs from
        // empty() in every record and a partly reset file equals neither.
        for (qint64 n = 0; n < records; ++n)
            bytes[n * recordSize + recordSize - 1] = 0x5A;
        return bytes;
    }
};

// The last number is the count of index bytes: two in both status files, one in the display file.
const ResetFile statusFile{statusFileName(), sizeof(zvstatus), statusRecordCount, 2};
const ResetFile status2File{status2FileName(), sizeof(zvstatus2), statusRecordCount, 2};
const ResetFile displayFile{progDisplayFileName(), sizeof(progdisplay), progdisplayRecordCount, 1};

// What a file held before the start: nothing, no bytes at all, or the last run's records.
enum class Before { Missing, NoBytes, LastRun };
// What the start should leave: the file as it was, or made anew.
enum class After { AsBefore, MadeAnew };

struct FileCase {
    // A reference, so the ResetFile must outlive the case. The ones used here live as long as the
    // program.
    const ResetFile& file;
    Before before;
    After after;
};

std::optional<QByteArray> contentOf(const QString& path) {
    QFile file(path);
    // No value means no file, while an empty file gives an empty array. The cases depend on
    // telling these apart.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QByteArray> beforeContent(const FileCase& c) {
    switch (c.before) {
    case Before::Missing:
        return std::nullopt;
    case Before::NoBytes:
        return QByteArray();
    case Before::LastRun:
        return c.file.lastRun();
    }
    // Not reached by the three values above, which all return inside the switch.
    return std::nullopt;
}

// A shared data folder on a small disk of its own.
class SmallPlant {
  public:
    bool mounted() const { return m_disk.mounted(); }
    SmallDisk& disk() { return m_disk; }
    QString dataDir() const { return m_dir.dataDir(); }
    QString pathOf(const ResetFile& file) const { return zvpath::join(dataDir(), file.name); }

    void put(const FileCase& c) const {
        // A missing file is simply not written.
        if (const std::optional<QByteArray> content = beforeContent(c))
            m_dir.writeFile(QStringLiteral("Data/") + c.file.name, *content);
    }
    // The file is what it was before or whole and empty, never anything between; and it is the
    // one of the two the case expects.
    void expectWholeOrAsBefore(const FileCase& c, const std::string& what) const {
        const std::optional<QByteArray> now = contentOf(pathOf(c.file));
        const std::optional<QByteArray> before = beforeContent(c);
        // Two empty optionals are equal, so a file that was missing and still is counts as before.
        const bool asBefore = now == before;
        const bool madeAnew = now && *now == c.file.empty();
        EXPECT_TRUE(asBefore || madeAnew)
            << what << ": " << c.file.name.toStdString() << " is "
            << (now ? std::to_string(now->size()) + " bytes" : std::string("missing"))
            << ", neither as before nor whole";
        // No starting content equals empty(), since the last run's records are marked, so only one
        // of the two can hold and this tells which.
        EXPECT_EQ(madeAnew && !asBefore, c.after == After::MadeAnew)
            << what << ": " << c.file.name.toStdString();
    }
    // Nothing is left beside the files that would hold room a later reset needs.
    void expectNothingAside(const std::string& what) const {
        // Hidden files are listed too, so a temporary file with a leading dot would be found. The
        // filler is what takes up the room on the disk.
        for (const QString& name : QDir(dataDir()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_TRUE(name == QLatin1String("filler") || name == statusFile.name ||
                        name == status2File.name || name == displayFile.name)
                << what << ": " << name.toStdString() << " left in the folder";
    }

  private:
    // Must stay above m_disk, whose initializer uses its path. Members are destroyed in reverse,
    // so the disk goes first, while the folder still exists.
    TestDataDir m_dir;
    SmallDisk m_disk{m_dir.dataDir(), diskSize};
};

} // namespace

TEST(FullDiskStart, EveryFileIsLeftWholeOrAsItWas) {
    struct Case {
        const char* what;
        uint64_t room;
        FileCase files[3];
        ZvResult statusReset;
        ZvResult displayReset;
    };
    // The third case lets one status file through and stops the other, which must still give
    // Refused for both together. In the fourth the old files are as large as the new ones, so
    // overwriting them in place would need no room; that they stay as before shows that a reset
    // needs space for a whole second copy.
    const Case cases[] = {
        {"the last run's first status file, no second, an empty display file, no room",
         noRoom,
         {{statusFile, Before::LastRun, After::AsBefore},
          {status2File, Before::Missing, After::AsBefore},
          {displayFile, Before::NoBytes, After::AsBefore}},
         ZvResult::Refused,
         ZvResult::Refused},
        {"nothing on file, no room",
         noRoom,
         {{statusFile, Before::Missing, After::AsBefore},
          {status2File, Before::Missing, After::AsBefore},
          {displayFile, Before::Missing, After::AsBefore}},
         ZvResult::Refused,
         ZvResult::Refused},
        {"nothing on file, room for the first status file and the display images only",
         uint64_t(statusFile.size()) + (1 << 20),
         {{statusFile, Before::Missing, After::MadeAnew},
          {status2File, Before::Missing, After::AsBefore},
          {displayFile, Before::Missing, After::MadeAnew}},
         ZvResult::Refused,
         ZvResult::Done},
        {"the last run's files, no room for a second copy of a status file",
         1 << 20,
         {{statusFile, Before::LastRun, After::AsBefore},
          {status2File, Before::LastRun, After::AsBefore},
          {displayFile, Before::LastRun, After::MadeAnew}},
         ZvResult::Refused,
         ZvResult::Done},
    };
    for (const Case& c : cases) {
        // A new disk for each case, so neither files nor filler carry over.
        SmallPlant plant;
        // Skipping returns from the whole test, not just from this case.
        if (!plant.mounted())
            GTEST_SKIP() << "mounting a small file system needs root";
        for (const FileCase& f : c.files)
            plant.put(f);
        ASSERT_TRUE(plant.disk().fillLeaving(c.room)) << c.what;

        TZVFE link;
        // A failed reset does not make init() fail. The link is up, and the outcome is read from
        // serverStart().
        ASSERT_TRUE(link.init(plant.dataDir(), LinkMode::Server));
        for (const FileCase& f : c.files)
            plant.expectWholeOrAsBefore(f, c.what);
        plant.expectNothingAside(c.what);
        EXPECT_EQ(link.serverStart().statusReset, c.statusReset) << c.what;
        EXPECT_EQ(link.serverStart().displayReset, c.displayReset) << c.what;
    }
}

TEST(FullDiskStart, ARetryOnceThereIsRoomMakesAllThreeFilesWhole) {
    SmallPlant plant;
    if (!plant.mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const FileCase seen[] = {
        {statusFile, Before::LastRun, After::AsBefore},
        {status2File, Before::Missing, After::AsBefore},
        {displayFile, Before::NoBytes, After::AsBefore},
    };
    for (const FileCase& f : seen)
        plant.put(f);
    ASSERT_TRUE(plant.disk().fillLeaving(noRoom));
    // In place before init(), so the warning from the start is caught.
    CapturedWarnings warnings("zelva.link");

    TZVFE link;
    ASSERT_TRUE(link.init(plant.dataDir(), LinkMode::Server));
    EXPECT_FALSE(link.statusFilesWhole());
    // One warning covers all the failed resets, so it has to name the files and the system's
    // reason, as checked below.
    ASSERT_EQ(warnings.messages().size(), 1);
    const QString failure = warnings.messages().front();
    for (const char* told : {"ZV20Status.zvw", "ZV20Prog.zvw", "No space left on device"})
        EXPECT_TRUE(failure.contains(QLatin1String(told)))
            << told << " in " << failure.toStdString();

    // Files that could not be reset at the start must also survive a failed retry, so the same
    // expectations are used again.
    EXPECT_FALSE(link.retryServerResets()) << "still no room";
    for (const FileCase& f : seen)
        plant.expectWholeOrAsBefore(f, "a retry without room");
    plant.expectNothingAside("a retry without room");
    EXPECT_FALSE(link.statusFilesWhole());

    plant.disk().freeRoom();
    EXPECT_TRUE(link.retryServerResets());
    // The After values of the cases no longer apply: with room, each file is made anew whatever it
    // held before.
    for (const FileCase& f : seen)
        EXPECT_EQ(contentOf(plant.pathOf(f.file)), f.file.empty()) << f.file.name.toStdString();
    EXPECT_TRUE(link.statusFilesWhole());
    EXPECT_EQ(link.serverStart().statusReset, ZvResult::Done);
    EXPECT_EQ(link.serverStart().displayReset, ZvResult::Done);
    // back() needs a list that is not empty, so this check ends the test first.
    ASSERT_FALSE(warnings.messages().isEmpty());
    EXPECT_TRUE(warnings.messages().back().contains(QLatin1String("whole and empty again")))
        << warnings.messages().back().toStdString();

    // Puts content into both kinds of file after the successful reset, so a further reset would be
    // seen to wipe it.
    zvstatus s{};
    s.id = 0x0105;
    s.status = 3;
    ASSERT_EQ(link.writestatus(s), ZvResult::Done);
    progdisplay image{};
    image.zone = 4;
    image.chars[0] = u'A';
    ASSERT_EQ(link.writeprog(image), ZvResult::Done);
    EXPECT_TRUE(link.retryServerResets()) << "nothing is left to do";
    // Only the id is set, to choose the record; the status starts at 0, so a 3 must have come from
    // the file.
    zvstatus back{};
    back.id = 0x0105;
    ASSERT_EQ(link.readstatus(back), ZvResult::Done);
    EXPECT_EQ(back.status, 3) << "a retry after the resets succeeded empties nothing";
    // Chosen by its zone in the same way, with the text still zero before the read.
    progdisplay backImage{};
    backImage.zone = 4;
    ASSERT_EQ(link.readprog(backImage), ZvResult::Done);
    EXPECT_EQ(backImage.chars[0], u'A');
}
