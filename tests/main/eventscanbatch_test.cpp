// The first scanner writes the events of a run of telegrams together. These tests pin what that
// must not change: every event in the order of its telegram, across the log's read blocks, the
// batches, the hourly files and the block transfer's own events; and a scanner killed at any write
// leaves whole records, after which a new scanner loses no event and makes none twice.
#include "apps/main/eventscanner.h"
#include "apps/main/logfollower.h"
#include "platform/recordfile.h"

#include "tests/main/scantest.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace scantest;

namespace {

constexpr uint8_t z = 3;

// Telegrams whose events depend on nothing but themselves, so that a new scanner makes the same
// events again: transport starts and completions, with now and then a status report (no event).
canmsg20 backlogTelegram(int i) {
    const auto n = static_cast<uint8_t>(i);
    switch (i % 5) {
    case 0:
    case 2:
        return telegram(z, 0, 255, 150, {n, 9, 0, 0, static_cast<uint8_t>(i >> 8), n});
    case 1:
        return telegram(z, n, 0, 2, {0x40, 0, 1});
    default:
        return telegram(z, 0, 255, 151, {0, 0, 0, static_cast<uint8_t>(i >> 8), n});
    }
}

std::optional<event20> eventMadeOf(const canmsg20& t) {
    const uint8_t* d = t.data;
    switch (t.command) {
    case 150:
        return eventOf(t, 2, z << 8, d[0] * 256u + d[1],
                       uint32_t{d[2]} << 24 | uint32_t{d[3]} << 16 | d[4] << 8 | d[5]);
    case 151:
        return eventOf(t, 4, z << 8, uint32_t{d[1]} << 24 | uint32_t{d[2]} << 16 | d[3] << 8 | d[4],
                       0);
    default:
        return std::nullopt;
    }
}

class EventBatchTest : public ScanTest {
  protected:
    // count telegrams, one a second from 14:00 on, over as many hourly files as that takes;
    // the events they must make, in order.
    std::vector<event20> putBacklog(int count) {
        std::vector<event20> expected;
        ZvDateTime time = at(14);
        for (int i = 0; i < count; ++i) {
            const canmsg20 stored = log(backlogTelegram(i), time);
            if (const std::optional<event20> e = eventMadeOf(stored))
                expected.push_back(*e);
            time += oneSecond;
        }
        writer.closecanlog();
        return expected;
    }

    void scanAll(EventScanner& scanner) {
        ASSERT_TRUE(scanner.findstart());
        while (scanner.scanone() == ZvResult::Done) {
        }
    }

    static void expectSame(const std::vector<event20>& written,
                           const std::vector<event20>& expected) {
        ASSERT_EQ(written.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_TRUE(sameBytes(written[i], expected[i]))
                << "event " << i << " has the source " << written[i].source << ", not "
                << expected[i].source;
    }
};

} // namespace

// More events than one batch takes, from more records than one read of the log takes, over two
// hourly files: the batches meet the ends of the read blocks and of the files at other places.
TEST_F(EventBatchTest, EveryEventOfALongBacklogIsWrittenOnceInTheOrderOfItsTelegram) {
    const int count = 3600 + 3 * static_cast<int>(LogFollower::blockRecords) + 7;
    const std::vector<event20> expected = putBacklog(count);
    ASSERT_GT(expected.size(), 2000u);

    EventScanner scanner(link, {});
    scanAll(scanner);
    expectSame(events(), expected);
    EXPECT_EQ(scanner.eventswritten(), expected.size());
}

// The block transfer writes events of its own on the scanner's thread: they must come after the
// events of the telegrams before the block and before those after it.
TEST_F(EventBatchTest, TheBlockTransfersEventsStandBetweenThoseOfTheTelegramsAroundTheBlock) {
    std::vector<event20> expected;
    ZvDateTime time = at(14);
    for (int i = 0; i < 7; ++i) {
        const canmsg20 stored = log(i == 3 ? telegram(z, 0, 252, 200, {1, 5, 16, 97, 0, 20})
                                           : telegram(z, 0, 255, 151, {0, 0, 0, 0, uint8_t(i)}),
                                    time);
        expected.push_back(i == 3 ? eventOf(stored, 16, 0x0301, 0, 0) : *eventMadeOf(stored));
        time += oneSecond;
    }
    const BlockHandler watch = [this](const canmsg20& t) {
        event20 own = eventOf(t, 16, 0x0301, 0, 0);
        EXPECT_EQ(link.eventfiles().writeevent(own), ZvResult::Done);
    };
    EventScanner scanner(link, watch);
    scanAll(scanner);
    expectSame(events(), expected);
}

// The log scanned in two parts: the events of the first are on file before the scanner waits,
// and the second part goes on after them.
TEST_F(EventBatchTest, EventsAreOnFileWheneverTheLogHasNothingNew) {
    const std::vector<event20> first = putBacklog(40);
    EventScanner scanner(link, {});
    scanAll(scanner);
    expectSame(events(), first);

    ZvDateTime time = at(14, 0, 40);
    std::vector<event20> all = first;
    for (int i = 40; i < 60; ++i, time += oneSecond)
        if (const std::optional<event20> e = eventMadeOf(log(backlogTelegram(i), time)))
            all.push_back(*e);
    while (scanner.scanone() == ZvResult::Done) {
    }
    expectSame(events(), all);
}

namespace {

// Where a scanner process dies: at its n-th transfer into the event file, before any of it lands
// or after the first bytes of it.
struct KillCase {
    const char* what;
    int transfer;
    int64_t landed;
};

// Runs in a child process: scans the whole log and SIGKILLs itself at the given transfer, after
// putting its first bytes on file as a write cut short would. The file was empty at the start, so
// the bytes at pos are those of the expected events.
[[noreturn]] void scanUntilKilled(TZVFE& link, const KillCase& kill, const QByteArray& expected) {
    int transfers = 0;
    const RecordFile::WriteCheck check = [&](const QString& path, int64_t pos, int64_t length) {
        if (!path.contains(eventDataFolderName()) || ++transfers < kill.transfer)
            return 0;
        const QByteArray part = expected.mid(pos, std::min(kill.landed, length));
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        (void)!::pwrite(fd, part.constData(), static_cast<size_t>(part.size()), pos);
        ::kill(::getpid(), SIGKILL);
        return 0;
    };
    RecordFile::setWriteCheck(&check);
    EventScanner scanner(link, {});
    while (!scanner.findstart()) {
    }
    while (scanner.scanone() == ZvResult::Done) {
    }
    ::_exit(0);
}

} // namespace

TEST_F(EventBatchTest, AScannerKilledAtAnyWriteLeavesWholeRecordsAndItsSuccessorLosesNoEvent) {
    constexpr int64_t record = sizeof(event20);
    const KillCase cases[] = {
        {"before the first transfer lands", 1, 0},
        {"before a later transfer lands", 3, 0},
        {"with a torn record of a transfer", 2, 11},
        {"with whole records and a torn one of a transfer", 3, 100 * record + 23},
        {"with all but a part of the last record of a transfer", 2, 1024 * record - 1},
    };
    const std::vector<event20> expected = putBacklog(6000);
    const QByteArray bytesOfEvents(reinterpret_cast<const char*>(expected.data()),
                                   qsizetype(expected.size() * sizeof(event20)));
    for (const KillCase& c : cases) {
        QFile::remove(eventPath(at(14)));
        link.eventfiles().closeall();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            scanUntilKilled(link, c, bytesOfEvents);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.what;
        const qint64 left = QFileInfo(eventPath(at(14))).size();
        EXPECT_LT(left, qint64(expected.size() * sizeof(event20))) << c.what;

        // As the program starts again: the newest event file repaired, a new scanner.
        link.eventfiles().repaireventfile();
        EXPECT_EQ(QFileInfo(eventPath(at(14))).size() % qint64(sizeof(event20)), 0) << c.what;
        EventScanner successor(link, {});
        scanAll(successor);
        expectSame(events(), expected);
    }
}
