// The event processing writes a tick's history changes together: the rewrites of records already
// on file, then all records the tick appends in one transfer, then the links of earlier records
// to them. These tests pin what that must not change: the same history whatever the size of the
// ticks, and a program killed at any of a tick's writes leaves a history that the start-up repair
// brings back to whole, soundly linked records, after which the events give exactly the history
// of a run that was never killed (or, when the kill came before the tick's first write, of a run
// that ended cleanly before that tick).
#include "apps/main/eventscan.h"
#include "apps/main/eventtable.h"
#include "platform/recordfile.h"
#include "tests/main/eventscantest.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <utility>
#include <vector>

using namespace eventscantest;

namespace {

constexpr int tickEvents = 24;
constexpr uint32_t recordSize = sizeof(transport);
constexpr uint16_t zoneA = 0x0100;
constexpr uint16_t zoneB = 0x0200;
constexpr uint16_t zoneC = 0x0300;
constexpr uint32_t tanA = 7001;
constexpr uint32_t tanB = 7002;
constexpr uint32_t firstTanC = 7100;
constexpr uint32_t firstTanD = 7200;
constexpr int transportsC = 4;
constexpr int transportsD = 3;

class EventList {
  public:
    void add(uint8_t type, uint16_t address, uint32_t value1, uint32_t value2 = 0) {
        event20 e{};
        e.address = address;
        e.type = type;
        e.value1 = value1;
        e.value2 = value2;
        e.time = second(static_cast<double>(m_events.size()));
        m_events.push_back(e);
    }
    // Events that change nothing in the history, up to the end of the tick.
    void fillTick() {
        while (m_events.size() % tickEvents != 1)
            add(evDeviceValue, 0x0101, 0);
    }
    void transport(uint16_t zone, uint32_t tan) {
        add(evTransportStart, zone, 0x0509, 0x00120034);
        add(evTanAssigned, zone, tan);
    }
    const std::vector<event20>& events() const { return m_events; }

  private:
    std::vector<event20> m_events;
};

// A lead event that the first tick takes alone, then two ticks of events. The first leaves
// transports A and B running in two neighbouring records; the second completes them (one rewrite
// of two records), confirms the transports C of the first tick (appends linked from records on
// file) and runs the transports D from start to confirm (appends linked within the tick).
std::vector<event20> twoTicks() {
    EventList list;
    list.add(evDeviceValue, 0x0101, 0);
    for (int c = 0; c < transportsC; ++c) {
        list.transport(zoneC, firstTanC + c);
        list.add(evTransportDone, zoneC, firstTanC + c);
    }
    list.transport(zoneA, tanA);
    list.transport(zoneB, tanB);
    list.fillTick();
    list.add(evTransportDone, zoneA, tanA);
    list.add(evTransportDone, zoneB, tanB);
    for (int c = 0; c < transportsC; ++c)
        list.add(evConfirm, 5, firstTanC + c, (1 + c) * recordSize);
    const uint32_t firstD = (1 + transportsC + 2 + transportsC) * recordSize;
    for (int d = 0; d < transportsD; ++d) {
        list.transport(zoneC, firstTanD + d);
        list.add(evTransportDone, zoneC, firstTanD + d);
        list.add(evConfirm, 5, firstTanD + d, firstD + 2 * d * recordSize);
    }
    list.fillTick();
    return list.events();
}

// A data folder of its own with the events on file and the event processing on it.
class Plant {
  public:
    explicit Plant(const std::vector<event20>& events, int eventsPerTick = tickEvents)
        : m_ticksToTheEnd(3 + static_cast<int>(events.size()) / eventsPerTick) {
        EXPECT_TRUE(link.init(dir.dataDir(), LinkMode::Writer));
        blocks = std::make_unique<TBlockTrans>(link);
        for (event20 e : events)
            EXPECT_EQ(link.writeevent(e), ZvResult::Done);
        options.eventsPerTick = eventsPerTick;
        options.clock = [] { return second(0); };
    }
    std::unique_ptr<TEventScan> scan() {
        return std::make_unique<TEventScan>(link, *blocks, EventScanHooks{}, options);
    }
    static void ticks(TEventScan& scan, int n) {
        for (int i = 0; i < n; ++i)
            scan.PollerTimer();
    }
    // Runs the events to their end.
    void runToTheEnd() { ticks(*scan(), m_ticksToTheEnd); }
    // As the program starts again: the master history repaired, then the event processing.
    void restart() {
        EXPECT_EQ(link.transports().repairjobhist(), ZvResult::Done);
        runToTheEnd();
    }
    QString historyPath() const { return masterHistoryPath(dir.dataDir()); }
    QByteArray historyBytes() const { return fileContent(historyPath()); }
    std::vector<transport> history() const { return recordsIn<transport>(historyBytes()); }

    TestDataDir dir;
    TZVFE link;
    std::unique_ptr<TBlockTrans> blocks;
    EventScanOptions options;

  private:
    int m_ticksToTheEnd;
};

// Every link names a whole record of the file that links back to it.
::testing::AssertionResult soundlyLinked(const std::vector<transport>& records) {
    for (std::size_t i = 1; i < records.size(); ++i) {
        const transport& r = records[i];
        if (r.ownoffset != i * recordSize)
            return ::testing::AssertionFailure() << "record " << i << " lacks its own offset";
        if (r.prevlink != r.ownoffset &&
            (r.prevlink >= r.ownoffset || records[r.prevlink / recordSize].nextlink != r.ownoffset))
            return ::testing::AssertionFailure()
                   << "the record at " << r.prevlink << " does not link to the next of its TAN at "
                   << r.ownoffset;
        if (r.nextlink != 0 && (r.nextlink >= records.size() * recordSize ||
                                records[r.nextlink / recordSize].prevlink != r.ownoffset))
            return ::testing::AssertionFailure()
                   << "the record at " << r.ownoffset << " links to " << r.nextlink
                   << ", which is no later record of its TAN";
    }
    return ::testing::AssertionSuccess();
}

// Where the program dies in the tick under test: at its n-th transfer into the history, before
// any of it lands or after the first bytes of it (-1: all but the last byte).
struct KillCase {
    const char* what;
    int transfer;
    int64_t landed;
    // The history then is that of a run that ended cleanly before the tick.
    bool asBeforeTheTick;
};

// Runs in a child process: the first two ticks, then the tick under test until the kill. The
// bytes a transfer cut short leaves are those the uninterrupted run has at that place.
[[noreturn]] void tickUntilKilled(Plant& plant, const KillCase& kill, const QByteArray& whole) {
    std::unique_ptr<TEventScan> scan = plant.scan();
    Plant::ticks(*scan, 2);
    int transfers = 0;
    const RecordFile::WriteCheck check = [&](const QString& path, int64_t pos, int64_t length) {
        if (!path.endsWith(historyFileName()) || ++transfers < kill.transfer)
            return 0;
        const int64_t landed = kill.landed < 0 ? length - 1 : std::min(kill.landed, length);
        const QByteArray part = whole.mid(pos, landed);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        (void)!::pwrite(fd, part.constData(), static_cast<size_t>(part.size()), pos);
        ::kill(::getpid(), SIGKILL);
        return 0;
    };
    RecordFile::setWriteCheck(&check);
    scan->PollerTimer();
    ::_exit(0);
}

} // namespace

TEST(EventScanKill, TheHistoryIsTheSameWhateverTheSizeOfTheTicks) {
    const std::vector<event20> events = twoTicks();
    Plant whole(events, 10000);
    whole.runToTheEnd();
    ASSERT_EQ(whole.history().size(), 1u + 2 * transportsC + 2 + 2 * transportsD);
    ASSERT_TRUE(soundlyLinked(whole.history()));
    for (const int perTick : {1, 2, 3, 5, 7, tickEvents}) {
        SCOPED_TRACE(perTick);
        Plant ticked(events, perTick);
        ticked.runToTheEnd();
        EXPECT_TRUE(sameHistory(ticked.history(), whole.history()));
    }
}

TEST(EventScanKill, AKillAtAnyWriteOfATickIsRepairedToTheHistoryOfARunNeverKilled) {
    const KillCase cases[] = {
        {"before the rewrites land", 1, 0, true},
        {"before the appended records land", 2, 0, false},
        {"with the first appended record torn", 2, 50, false},
        {"with whole appended records and a torn one", 2, 3 * recordSize + 23, false},
        {"with all appended records but the last byte", 2, -1, false},
        {"before the first link lands", 3, 0, false},
        {"before the last link lands", 2 + transportsC, 0, false},
    };
    const std::vector<event20> events = twoTicks();
    Plant neverKilled(events);
    neverKilled.runToTheEnd();

    // The transfers of the tick under test, which the cases name: the rewrite of A and B, the
    // records appended, the links of the transports C to their confirmations.
    {
        Plant seen(events);
        const std::unique_ptr<TEventScan> scan = seen.scan();
        Plant::ticks(*scan, 2);
        std::vector<std::pair<int64_t, int64_t>> transfers;
        const RecordFile::WriteCheck record = [&transfers](const QString& path, int64_t pos,
                                                           int64_t length) {
            if (path.endsWith(historyFileName()))
                transfers.emplace_back(pos, length);
            return 0;
        };
        RecordFile::setWriteCheck(&record);
        scan->PollerTimer();
        RecordFile::setWriteCheck(nullptr);
        const int64_t firstAppended = (1 + transportsC + 2) * recordSize;
        std::vector<std::pair<int64_t, int64_t>> expected{
            {firstAppended - 2 * recordSize, 2 * recordSize},
            {firstAppended, (transportsC + 2 * transportsD) * recordSize}};
        for (int c = 0; c < transportsC; ++c)
            expected.emplace_back((1 + c) * recordSize + offsetof(transport, nextlink), 4);
        EXPECT_EQ(transfers, expected);
    }
    Plant endedBeforeTheTick(events);
    Plant::ticks(*endedBeforeTheTick.scan(), 2);
    endedBeforeTheTick.restart();
    ASSERT_FALSE(sameHistory(endedBeforeTheTick.history(), neverKilled.history()))
        << "the events must tell the two apart";

    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.what);
        Plant plant(events);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            tickUntilKilled(plant, c, neverKilled.historyBytes());
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_LT(plant.historyBytes().size(), neverKilled.historyBytes().size() + 1);

        ASSERT_EQ(plant.link.transports().repairjobhist(), ZvResult::Done);
        EXPECT_EQ(plant.historyBytes().size() % recordSize, 0);
        EXPECT_TRUE(soundlyLinked(plant.history()));
        plant.restart();
        EXPECT_TRUE(sameHistory(plant.history(), c.asBeforeTheTick ? endedBeforeTheTick.history()
                                                                   : neverKilled.history()));
    }
}
