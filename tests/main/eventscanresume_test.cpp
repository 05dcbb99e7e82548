// Where the event processing takes up the events after a start of the program, and what it does
// with the history's last record then.
#include "apps/main/eventscan.h"

#include "apps/main/eventtable.h"
#include "tests/main/eventscantest.h"
#include "tests/support/capturedwarnings.h"

#include <optional>
#include <ostream>
#include <vector>

using namespace eventscantest;

namespace {

constexpr uint32_t tan = 4711;
// Events that change no transport: starts of another zone.
constexpr uint16_t otherZone = 0x0400;

class EventScanResume : public EventScanTest {
  protected:
    // The main program started again on the same folder: its plant link repairs the history
    // and closes the transports left open, then the event processing starts.
    struct Restarted {
        explicit Restarted(EventScanResume& test) {
            EXPECT_TRUE(link.init(test.dir.dataDir(), LinkMode::Server));
            blocks = std::make_unique<TBlockTrans>(link);
            scan = std::make_unique<TEventScan>(link, *blocks, EventScanHooks{}, test.options());
        }
        void ticks(int n = 2) {
            for (int i = 0; i < n; ++i)
                scan->PollerTimer();
        }
        TZVFE link;
        std::unique_ptr<TBlockTrans> blocks;
        std::unique_ptr<TEventScan> scan;
    };

    void run(const std::vector<event20>& events, int ticks = 2) {
        std::unique_ptr<TEventScan> scan = makeScan();
        for (const event20& e : events)
            event(e.type, e.address, e.value1, e.value2, e.time);
        for (int i = 0; i < ticks; ++i)
            scan->PollerTimer();
    }
};

event20 ev(uint8_t type, uint16_t address, uint32_t value1, uint32_t value2, double at) {
    event20 e{};
    e.type = type;
    e.address = address;
    e.value1 = value1;
    e.value2 = value2;
    e.time = second(at);
    return e;
}

TEST_F(EventScanResume, RestartTakesUpAfterTheEventOfTheLastTransport) {
    run({ev(evTransportStart, zoneAddress, 0x0509, 0, 0), ev(evTanAssigned, zoneAddress, tan, 0, 1),
         ev(evTransportDone, zoneAddress, tan, 0, 2),
         ev(evTanAssigned, zoneAddress, tan + 1, 0, 3)});
    ASSERT_EQ(history().size(), 3u);

    Restarted program(*this);
    const std::vector<transport> repaired = history();
    // The repair closed the transport left running.
    EXPECT_EQ(repaired.at(2).flags, transportFlagClosed | transportFlagNotArrived);
    program.ticks();
    EXPECT_EQ(program.scan->resume(), EventResume::LastEvent);
    EXPECT_TRUE(sameHistory(history(), repaired)) << "events before the restart were handled again";
    EXPECT_EQ(program.scan->opentransports().used(), 0);

    // A completion of the closed transport changes nothing; a new transport is appended once.
    event(evTransportDone, zoneAddress, tan + 1, 0, second(4));
    event(evTanAssigned, zoneAddress, tan + 2, 0, second(5));
    program.ticks();
    // The table of the new run starts empty, and so does the zone's pending transport.
    std::vector<transport> expected = repaired;
    expected.push_back(record({.own = 324,
                               .tan = tan + 2,
                               .send = 0x0300,
                               .start = second(5),
                               .last = second(5),
                               .end = second(5),
                               .recno = 5,
                               .error = transportNoError,
                               .prev = 324}));
    EXPECT_TRUE(sameHistory(history(), expected));
}

// Event 23 appends a follow-up that names its own event, so a restart after it does not take
// the events before it, and the follow-up, once more.
TEST_F(EventScanResume, FollowUpOfEvent23IsNotAppendedAgainAfterARestart) {
    run({ev(evTransportStart, zoneAddress, 0x0509, 0, 0), ev(evTanAssigned, zoneAddress, tan, 0, 1),
         ev(evTransportDone, zoneAddress, tan, 0, 2), ev(evReportedTan, 0x0305, tan, 0, 3)});
    const std::vector<transport> before = history();
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(double{before[2].lasttime}, second(3));
    EXPECT_EQ(before[2].eventrecord, 3u);

    Restarted program(*this);
    program.ticks(3);
    EXPECT_EQ(program.scan->resume(), EventResume::LastEvent);
    EXPECT_TRUE(sameHistory(history(), before));
}

// The event the last transport names has moved (the event file was rebuilt with a record more
// before it): the processing takes up after the last event at or before the transport's time,
// never at the first event, which would append the transports again.
TEST_F(EventScanResume, EventOfTheLastTransportGoneResumesAtTheLastEventOfItsTime) {
    run({ev(evTransportStart, zoneAddress, 0x0509, 0, 0), ev(evTanAssigned, zoneAddress, tan, 0, 1),
         ev(evTransportStart, otherZone, 0x0102, 0, 2)});
    ASSERT_EQ(history().size(), 2u);

    std::vector<event20> rebuilt = recordsIn<event20>(fileContent(eventPath(second(0))));
    event20 early = ev(evTanAssigned, zoneAddress, tan + 9, 0, -1);
    early.check = event20CheckByte(early);
    rebuilt.insert(rebuilt.begin(), early);
    placeFile(eventPath(second(0)),
              QByteArray(reinterpret_cast<const char*>(rebuilt.data()),
                         static_cast<qsizetype>(rebuilt.size() * sizeof(event20))));

    const CapturedWarnings warnings("zelva.eventscan");
    Restarted program(*this);
    const std::vector<transport> before = history();
    program.ticks();
    EXPECT_EQ(program.scan->resume(), EventResume::LastEventTime);
    EXPECT_EQ(program.scan->counts().events, 1u) << "only the event after the transport's time";
    EXPECT_TRUE(sameHistory(history(), before));
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages()[0].contains(QStringLiteral("TAN 4711")));
}

ZvDateTime february(int day, int second) {
    return encodeDateTime({2015, 2, day, 10, 0, second}).value();
}

// Where a start takes up the events, for the history's last record and the events on file.
struct ResumeCase {
    const char* name;
    std::optional<transport> last; // the history: none, or the zero record and this record
    bool onlyZeroRecord;
    EventResume resume;
    uint64_t handled; // events handled by the first ticks
};

transport lastRecord(ZvDateTime time, uint32_t recno) {
    return record({.own = 108,
                   .tan = tan,
                   .send = 0x0305,
                   .last = time,
                   .recno = recno,
                   .prev = 108,
                   .flags = transportFlagClosed});
}

void PrintTo(const ResumeCase& c, std::ostream* os) { *os << c.name; }

class EventScanResumeTable : public EventScanTest,
                             public ::testing::WithParamInterface<ResumeCase> {};

// Three events in February and three in March.
TEST_P(EventScanResumeTable, TakesUpTheEventsWhereTheHistoryEnds) {
    const ResumeCase& c = GetParam();
    for (int n = 0; n < 3; ++n)
        event(evTransportStart, otherZone, 0x0102, 0, february(20 + n, 0));
    for (int n = 0; n < 3; ++n)
        event(evTransportStart, otherZone, 0x0102, 0, second(n));
    if (c.onlyZeroRecord)
        writeHistory({transport{}});
    else if (c.last)
        writeHistory({transport{}, *c.last});
    std::unique_ptr<TEventScan> scan = makeScan();
    for (int tick = 0; tick < 3; ++tick)
        scan->PollerTimer();
    EXPECT_EQ(scan->resume(), c.resume);
    EXPECT_EQ(scan->counts().events, c.handled);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, EventScanResumeTable,
    ::testing::Values(
        ResumeCase{"EmptyHistory", std::nullopt, false, EventResume::EmptyHistory, 6},
        ResumeCase{"OnlyTheZeroRecord", std::nullopt, true, EventResume::NoEarlierEvent, 6},
        ResumeCase{"EventOfTheLastTransport", lastRecord(second(1), 1), false,
                   EventResume::LastEvent, 1},
        ResumeCase{"RecordNumberBeyondItsFile", lastRecord(second(1), 9), false,
                   EventResume::LastEventTime, 1},
        ResumeCase{"EventAtTheRecordNumberOfAnotherTime", lastRecord(second(1), 0), false,
                   EventResume::LastEventTime, 1},
        ResumeCase{"TimeBetweenTwoEvents", lastRecord(second(1.5), 7), false,
                   EventResume::LastEventTime, 1},
        ResumeCase{"TransportOlderThanEveryEvent", lastRecord(february(20, 0) - 20, 4), false,
                   EventResume::NoEarlierEvent, 6},
        ResumeCase{"EarlierMonth", lastRecord(february(21, 30), 4), false,
                   EventResume::LastEventTime, 4},
        ResumeCase{"LaterMonthWithoutFile", lastRecord(second(0) + 40, 4), false,
                   EventResume::LastEventTime, 0}),
    [](const ::testing::TestParamInfo<ResumeCase>& info) { return std::string(info.param.name); });

// What the start does with the history's last record, by its flags: only a transport that the
// table held when the program ended and that nothing closed since is taken in again.
struct LastRecordCase {
    const char* name;
    uint16_t flags;
    bool followed;
};

void PrintTo(const LastRecordCase& c, std::ostream* os) { *os << c.name; }

class EventScanLastRecord : public EventScanTest,
                            public ::testing::WithParamInterface<LastRecordCase> {};

TEST_P(EventScanLastRecord, IsFollowedOnlyWhileOpen) {
    const LastRecordCase& c = GetParam();
    event(evTransportStart, zoneAddress, 0x0509, 0, second(0));
    event(evTanAssigned, zoneAddress, tan, 0, second(1));
    event(evTransportDone, zoneAddress, tan, 0, second(2));
    transport last = lastRecord(second(1), 1);
    last.endtime = second(1);
    last.flags = c.flags;
    writeHistory({transport{}, last});
    std::unique_ptr<TEventScan> scan = makeScan();
    scan->PollerTimer();
    scan->PollerTimer();
    if (c.followed) {
        last.flags = transportFlagClosed;
        last.endtime = second(2);
    }
    EXPECT_TRUE(sameHistory(history(), {transport{}, last}));
}

INSTANTIATE_TEST_SUITE_P(Starts, EventScanLastRecord,
                         ::testing::Values(LastRecordCase{"Open", transportFlagOpen, true},
                                           LastRecordCase{"ClosedByTheStartUpRepair",
                                                          transportFlagOpen | transportFlagClosed |
                                                              transportFlagNotArrived,
                                                          false},
                                           LastRecordCase{"NotInTheTable", 0, false}),
                         [](const ::testing::TestParamInfo<LastRecordCase>& info) {
                             return std::string(info.param.name);
                         });

// A crash between the two writes of an append leaves the record before the newest one of its
// TAN without the link to it; the start gives it the link.
TEST_F(EventScanResume, StartGivesTheNewestRecordsPredecessorItsLink) {
    struct Case {
        const char* what;
        uint32_t firstTan;
        uint32_t firstNext;
        uint32_t expectedNext;
    } cases[] = {
        {"link missing", tan, 0, 216},
        {"link there", tan, 216, 216},
        {"another TAN before", tan + 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TestDataDir plant;
        TZVFE plantLink;
        ASSERT_TRUE(plantLink.init(plant.dataDir(), LinkMode::Writer));
        TBlockTrans plantBlocks(plantLink);
        transport first = lastRecord(second(0), 0);
        first.tan = c.firstTan;
        first.nextlink = c.firstNext;
        transport newest = lastRecord(second(1), 1);
        newest.ownoffset = 216;
        newest.prevlink = 108;
        const std::vector<transport> records{transport{}, first, newest};
        placeFile(masterHistoryPath(plant.dataDir()),
                  QByteArray(reinterpret_cast<const char*>(records.data()),
                             static_cast<qsizetype>(records.size() * sizeof(transport))));
        TEventScan scan(plantLink, plantBlocks, {}, options());
        scan.PollerTimer();
        first.nextlink = c.expectedNext;
        EXPECT_TRUE(
            sameHistory(recordsIn<transport>(fileContent(masterHistoryPath(plant.dataDir()))),
                        {transport{}, first, newest}));
        EXPECT_EQ(scan.historyCounts().relinked, c.expectedNext != c.firstNext ? 1u : 0u);
    }
}

} // namespace
