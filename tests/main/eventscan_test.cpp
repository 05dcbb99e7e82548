/*
 * Checks how TEventScan turns the plant's event log into the transport history. Each test writes
 * events, sets the clock and calls PollerTimer, which stands for one tick; it then compares the
 * history record by record. Most of the rules are in a table of short sequences with their
 * expected history, while the tests after it cover hooks, limits, a held lock and a full disk.
 * Running transports are kept in a table of open transports, and later events change them there
 * before they are rewritten on file. A fresh scanner takes one event in its first tick, so many
 * tests tick twice.
 */
#include "apps/main/eventscan.h"

#include "apps/main/eventtable.h"
#include "tests/main/eventscantest.h"
#include "tests/support/filesizelimit.h"

#include <QThread>

#include <atomic>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace eventscantest;

namespace {

// One event of a sequence: written at `at` seconds, handled by a tick at `clockAt` seconds of
// the PC's clock (the event's own time when not given).
struct Step {
    uint8_t type;
    // Zone in the high byte and station in the low byte, as in 0x0305 for station 5 of zone 3.
    uint16_t address;
    uint32_t value1;
    uint32_t value2;
    // Seconds on the scale of second(), and fractions are allowed.
    double at;
    std::optional<double> clockAt = std::nullopt;
};

// A sequence of events, each handled by a tick of its own, then, when `settleAt` is given, six
// ticks with the clock at that second; and the history that must come out of it.
struct SequenceCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* what;
    std::vector<Step> steps;
    std::optional<double> settleAt;
    // Set for the zone before the first event. With it, event 3 appends the transport instead of
    // event 14.
    bool zoneFlag;
    // The whole file, including the zero record at its start; empty when nothing may be written at
    // all.
    std::vector<transport> history;
    int open; // transports left in the table
};

// The same number as 0x1267, which the case of an unknown TAN uses.
constexpr uint32_t tan = 4711;
constexpr uint32_t start0509 = 0x0509; // from station 5 to station 9
// Two numbers in one value: the low half 0x34 ends up in dest1 and the high half 0x12 in dest2.
constexpr uint32_t numbers = 0x00120034;

// Writes nothing by itself: the scanner keeps it for the zone until a later event appends the
// record.
const Step transportStart{evTransportStart, zoneAddress, start0509, numbers, 0};
const Step tanAssigned{evTanAssigned, zoneAddress, tan, 0, 1};

// The record that event 2 and event 14 of TAN 4711 append at 108.
Expected started() {
    Expected e;
    // Records are 108 bytes long and the zero record takes offset 0, so the first transport lies
    // at 108 and the next at 216.
    e.own = 108;
    e.tan = tan;
    // Station 5 comes from the low byte of 0x0509 and station 9 from its high byte, each joined
    // with zone 3.
    e.send = 0x0305;
    e.dest = 0x0309;
    e.dest1 = 0x34;
    e.dest2 = 0x12;
    // The times come from event 14, not from event 2, which was a second earlier.
    e.start = e.last = e.end = second(1);
    // Event numbers count from 0, so this is event 14, the second one written.
    e.recno = 1;
    e.error = transportNoError;
    // A record with no earlier one points to itself.
    e.prev = 108;
    return e;
}

// Lets a case state just the fields in which its record differs from started(), so a change to the
// basic record is made in one place.
template <typename Change> transport startedWith(Change change) {
    Expected e = started();
    change(e);
    return record(e);
}

// Stands at offset 0 of a history that has been written to, ahead of the first transport.
const transport zeroRecord{};

std::vector<SequenceCase> sequences() {
    return {
        {"TransportCompletedByItsTan",
         "event 2, event 14 and event 4 of the TAN",
         {transportStart, tanAssigned, {evTransportDone, zoneAddress, tan, 0, 2}},
         std::nullopt,
         false,
         {zeroRecord, startedWith([](Expected& e) {
              // Completion moves the end to the time of event 4; the start, the last time and the
              // event number stay those of event 14.
              e.end = second(2);
              e.flags = transportFlagClosed;
          })},
         0},
        {"StartAndTanLeaveItOpen",
         "event 2 and event 14 leave the transport open",
         {transportStart, tanAssigned},
         std::nullopt,
         false,
         {zeroRecord, record(started())},
         1},
        {"CompletionOfAnotherTan",
         "event 4 of another TAN leaves it open",
         {transportStart, tanAssigned, {evTransportDone, zoneAddress, tan + 1, 0, 2}},
         std::nullopt,
         false,
         {zeroRecord, record(started())},
         1},
        {"ZoneFlagEvent3AppendsAndAnyEvent4Completes",
         "zone flag: event 3 appends with its own offset as TAN, any event 4 completes",
         {transportStart,
          {evCcToDevice, 0x0307, 9, 0, 1},
          {evCcToDevice, 0x0307, 9, 0, 1.5},
          {evTransportDone, zoneAddress, 12345, 0, 2}},
         std::nullopt,
         true,
         {zeroRecord, startedWith([](Expected& e) {
              // With no TAN given, the record's own offset serves as one. The second event 3 adds
              // no record, and the event 4 closes this one although it names 12345.
              e.tan = 108;
              e.end = second(2);
              e.flags = transportFlagClosed;
          })},
         0},
        {"NoZoneFlagEvent3AppendsNothing",
         "no zone flag: event 3 appends nothing",
         {transportStart, {evCcToDevice, 0x0307, 9, 0, 1}},
         std::nullopt,
         false,
         {},
         0},
        {"DeferredCompletionCancelledByEvent4",
         "zone state 6 after 5 defers the completion; event 4 of the zone cancels it",
         {transportStart,
          tanAssigned,
          {evZoneState, zoneAddress, 6, 0, 2},
          {evTransportDone, zoneAddress, tan + 1, 0, 2.5}},
         10,
         false,
         {zeroRecord, record(started())},
         1},
        {"DeferredCompletionCancelledByEvent14",
         "zone state 6 after 5 defers the completion; event 14 of the zone cancels it",
         {transportStart,
          tanAssigned,
          {evZoneState, zoneAddress, 6, 0, 2},
          {evTanAssigned, zoneAddress, tan + 1, 0, 2.5}},
         10,
         false,
         {zeroRecord, startedWith([](Expected& e) { e.flags = 0; }), startedWith([](Expected& e) {
              // A second record at 2 * 108. Its stations still come from the single event 2, and 3
              // is the number of the second event 14. The first transport stays open even at
              // second 10, long past the deadline, so its completion was really cancelled.
              e.own = e.prev = 216;
              e.tan = tan + 1;
              e.start = e.last = e.end = second(2.5);
              e.recno = 3;
          })},
         2},
        {"DeferredCompletionAppliedAfterDeadline",
         "the deferred completion is applied at the first sweep after its deadline",
         {transportStart, tanAssigned, {evZoneState, zoneAddress, 6, 0, 2}},
         3,
         false,
         {zeroRecord, startedWith([](Expected& e) {
              // The deadline is 0.864 s after the zone state, so at 2.864; the ticks come at 3.
              // The end is still 2, the time of the zone state, and not that of the sweep. In the
              // next case the clock stops at 2.8 and nothing is closed yet.
              e.end = second(2);
              e.flags = transportFlagClosed | transportFlagNotArrived;
          })},
         0},
        {"DeferredCompletionWaitsForDeadline",
         "the deferred completion waits for its deadline",
         {transportStart, tanAssigned, {evZoneState, zoneAddress, 6, 0, 2}},
         2.8,
         false,
         {zeroRecord, record(started())},
         1},
        {"ZoneState5To9ChangesNothing",
         "zone state 5 to 9 changes nothing",
         {transportStart, tanAssigned, {evZoneState, zoneAddress, 9, 0, 2}},
         10,
         false,
         {zeroRecord, record(started())},
         1},
        {"ZoneState6To5CompletesAtOnce",
         "zone state 6 to 5 completes at once",
         {transportStart,
          tanAssigned,
          {evZoneState, zoneAddress, 6, 0, 2},
          {evZoneState, zoneAddress, 5, 0, 2.2}},
         std::nullopt,
         false,
         {zeroRecord, startedWith([](Expected& e) {
              // The end is the time of state 5, not of the state 6 that had asked for the deferred
              // completion.
              e.end = second(2.2);
              e.flags = transportFlagClosed | transportFlagNotArrived;
          })},
         0},
        {"ZoneState4CompletesAtOnce",
         "zone state 4 after a quiet state completes at once",
         {transportStart, tanAssigned, {evZoneState, zoneAddress, 4, 0, 2}},
         std::nullopt,
         false,
         {zeroRecord, startedWith([](Expected& e) {
              // No clock is moved on here, so the completion cannot have come from a deadline.
              e.end = second(2);
              e.flags = transportFlagClosed | transportFlagNotArrived;
          })},
         0},
        {"ZoneStateOfAnotherZone",
         "a zone state of another zone leaves the transport alone",
         {transportStart, tanAssigned, {evZoneState, 0x0400, 4, 0, 2}},
         std::nullopt,
         false,
         {zeroRecord, record(started())},
         1},
        {"ConfirmTwiceAppendsOneCopy",
         "event 27 twice: one confirmed copy",
         {transportStart,
          tanAssigned,
          {evTransportDone, zoneAddress, tan, 0, 2},
          {evConfirm, 5, tan, 108, 3},
          {evConfirm, 5, tan, 108, 4}},
         std::nullopt,
         false,
         {zeroRecord, startedWith([](Expected& e) {
              // Confirming leaves this record's own data alone and links it forward to the copy.
              e.end = second(2);
              e.next = 216;
              e.flags = transportFlagClosed;
          }),
          startedWith([](Expected& e) {
              // The copy keeps the start and takes its other times and its number from the first
              // event 27. The one at 4 finds the transport confirmed already and appends nothing.
              e.own = 216;
              e.last = e.end = second(3);
              e.recno = 3;
              e.flags = transportFlagClosed | transportFlagConfirmed;
          })},
         0},
        {"ConfirmOfARunningTransport",
         "event 27 for a closed record of a TAN that runs again",
         {transportStart,
          tanAssigned,
          {evTransportDone, zoneAddress, tan, 0, 2},
          {evTanAssigned, zoneAddress, tan, 0, 3},
          {evConfirm, 5, tan, 108, 4}},
         std::nullopt,
         false,
         {zeroRecord, startedWith([](Expected& e) {
              // The second event 14 with the same TAN links the closed record to the new run.
              e.end = second(2);
              e.next = 216;
              e.flags = transportFlagClosed;
          }),
          startedWith([](Expected& e) {
              // The new run, linked back to 108. Event 27 names the closed record, but the TAN is
              // running again, so no confirmed copy follows.
              e.own = 216;
              e.start = e.last = e.end = second(3);
              e.recno = 3;
              e.prev = 108;
          })},
         1},
        {"ConfirmOffTheRecordGrid",
         "event 27 with an offset off the record grid",
         {transportStart,
          tanAssigned,
          {evTransportDone, zoneAddress, tan, 0, 2},
          {evConfirm, 5, tan, 109, 3}},
         std::nullopt,
         false,
         {zeroRecord, startedWith([](Expected& e) {
              // 109 is not a multiple of 108, so it cannot be the start of a record and the event
              // is passed over.
              e.end = second(2);
              e.flags = transportFlagClosed;
          })},
         0},
        {"ReportedTanWithZeroLowBits",
         "event 23 with 0x01000000 does nothing",
         {{evReportedTan, 0x0305, 0x01000000, 0, 0}},
         std::nullopt,
         false,
         {},
         0},
        {"ReportedTanUnknown",
         "event 23 of a TAN the history does not know",
         {{evReportedTan, 0x0305, 0x1267, 0, 0}},
         std::nullopt,
         false,
         {zeroRecord, record({.own = 108,
                              .tan = 0x1267,
                              .start = second(0),
                              .last = second(0),
                              .end = second(0),
                              .error = -2,
                              .prev = 108,
                              .flags = transportFlagClosed | transportFlagFollowUp})},
         0},
        {"ReportedTanOfARunningTransport",
         "event 23 of a running transport appends a follow-up, and its completion keeps the link",
         {transportStart,
          tanAssigned,
          {evReportedTan, 0x0305, tan, 0, 2},
          {evTransportDone, zoneAddress, tan, 0, 3}},
         std::nullopt,
         false,
         {zeroRecord, startedWith([](Expected& e) {
              // The follow-up sets the link while the transport is still in the table. The
              // completion rewrites the record from there, so the table must have the link too or
              // it would be lost here.
              e.end = second(3);
              e.next = 216;
              e.flags = transportFlagClosed;
          }),
          startedWith([](Expected& e) {
              // The follow-up copies the transport but carries a flag of its own and the time and
              // number of event 23.
              e.own = 216;
              e.last = e.end = second(2);
              e.recno = 2;
              e.flags = transportFlagFollowUp;
          })},
         0},
        {"ReportedTanOfARewrittenTransport",
         "event 23 after a rewrite from the table: the follow-up does not carry the open bit",
         {transportStart,
          tanAssigned,
          {evErrorCode, zoneAddress, 7, 0, 2},
          {evReportedTan, 0x0305, tan, 0, 3}},
         std::nullopt,
         false,
         {zeroRecord, startedWith([](Expected& e) {
              // A record rewritten from the table while it runs carries the open bit, unlike one
              // that has just been appended, whose flags are 0.
              e.error = 7;
              e.next = 216;
              e.flags = transportFlagOpen;
          }),
          startedWith([](Expected& e) {
              // The error is copied along with the rest, but the flags start anew, without the
              // open bit.
              e.own = 216;
              e.error = 7;
              e.last = e.end = second(3);
              e.recno = 3;
              e.flags = transportFlagFollowUp;
          })},
         1},
        {"ErrorCodeOfTheZone",
         "event 6 sets the error of the zone's running transports",
         {transportStart, tanAssigned, {evErrorCode, zoneAddress, 0x10C, 0, 2}},
         std::nullopt,
         false,
         {zeroRecord, startedWith([](Expected& e) {
              // 0x10C is 268, of which the low byte 0x0C is stored: 12.
              e.error = 12;
              e.flags = transportFlagOpen;
          })},
         1},
        {"ArrivalMailWanted",
         "event 18 marks the arrival mail",
         {transportStart, tanAssigned, {evArrivalMail, zoneAddress, tan, 0, 2}},
         std::nullopt,
         false,
         {zeroRecord, startedWith([](Expected& e) {
              // Event 18 moves the end to its own time as well, though the transport goes on
              // running.
              e.end = second(2);
              e.flags = transportFlagOpen | transportFlagArrivalMail;
          })},
         1},
    };
}

// GoogleTest calls this to print a parameter; without it a failing case would be shown as raw
// bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

// Joins the shared fixture with the parameter interface, so the table's cases get the same link
// and clock as the single tests.
class EventSequence : public EventScanTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(EventSequence, WritesExactlyItsHistory) {
    const SequenceCase& c = GetParam();
    SCOPED_TRACE(c.what);
    std::unique_ptr<TEventScan> scan = makeScan();
    scan->SetZoneFlag(zone, c.zoneFlag ? 1 : 0);
    for (const Step& s : c.steps) {
        event(s.type, s.address, s.value1, s.value2, second(s.at));
        // Set before the tick, because deadlines are measured against this clock.
        clock = second(s.clockAt.value_or(s.at));
        scan->PollerTimer();
    }
    if (c.settleAt) {
        clock = second(*c.settleAt);
        // No events are written here, so whatever changes in these ticks comes from a deferred
        // completion.
        for (int tick = 0; tick < 6; ++tick)
            scan->PollerTimer();
    }
    EXPECT_TRUE(sameHistory(history(), c.history));
    EXPECT_EQ(scan->opentransports().used(), c.open);
}

INSTANTIATE_TEST_SUITE_P(Events, EventSequence, ::testing::ValuesIn(sequences()),
                         [](const ::testing::TestParamInfo<SequenceCase>& info) {
                             return std::string(info.param.name);
                         });

// A transport from its start to its end, as a plant reports it, worked off in one tick: the
// station reports fill in its codes, the arrival mail is asked for, the zone leaves its quiet
// state and the completion is applied after its deadline, with the arrival mail offered.
TEST_F(EventScanTest, WholeTransportWithDeferredCompletion) {
    std::vector<transport> mails;
    EventScanHooks hooks;
    // Starts as false and turns true if the second thread cannot get the lock at once; its timeout
    // is 0.
    bool lockedDuringMail = false;
    hooks.QueueArrivalMail = [&](const transport& t) {
        mails.push_back(t);
        // Another writer must get the history at once: the hooks run after the tick's writes.
        std::thread other([&] { lockedDuringMail = !HistoryLock(historyPath(), 0).isLocked(); });
        // Joined before the hook returns, so the result is in place when the tick ends.
        other.join();
    };
    std::unique_ptr<TEventScan> scan = makeScan(hooks);
    event(evTransportStart, zoneAddress, start0509, numbers, second(0));
    event(evTanAssigned, zoneAddress, tan, 0, second(1));
    // Value 64 from the sending station fills code with 0x0A0B.
    event(evStationReport, 0x0305, 64, 0x0A0B, second(2));
    // Value 80 from the receiving station fills value with 77.
    event(evStationReport, 0x0309, 80, 77, second(3));
    // Of 0x51234 the low 16 bits are kept, so code2 becomes 0x1234.
    event(evStationReport, zoneAddress, 128, 0x51234, second(4));
    // Found by its TAN; the second value goes to tanvalue.
    event(evTransportCode, 0x0305, tan, 0x0042, second(5));
    event(evErrorCode, zoneAddress, 12, 0, second(6));
    event(evErrorCode, zoneAddress, 13, 0, second(6.5)); // the first error is kept
    event(evArrivalMail, zoneAddress, tan, 0, second(7));
    event(evStationReport, 0x0305, 64, 0x0C0D, second(8)); // the code is taken once
    // Defers the completion: the transport stays in the table until the deadline at 9.864.
    event(evZoneState, zoneAddress, 6, 0, second(9));
    clock = second(9);
    scan->PollerTimer(); // the first event
    scan->PollerTimer(); // the others
    ASSERT_EQ(scan->opentransports().used(), 1);
    EXPECT_TRUE(scan->deferred().requested(zone));

    // The end is 9, when the zone changed state, although the record is closed at 9.9.
    transport done = startedWith([](Expected& e) {
        e.end = second(9);
        e.flags = transportFlagClosed | transportFlagNotArrived | transportFlagArrivalMail;
    });
    done.code = 0x0A0B;
    done.value = 77;
    done.code2 = 0x1234;
    done.tanvalue = 0x42;
    done.error = 12;
    // Not yet: the deadline lies 0.864 s after the zone state.
    clock = second(9.8);
    for (int tick = 0; tick < 6; ++tick)
        scan->PollerTimer();
    // The wish for a mail is on record already, but the hook must not be called before the
    // transport is complete.
    EXPECT_EQ(history().at(1).flags, transportFlagOpen | transportFlagArrivalMail);
    EXPECT_TRUE(mails.empty());

    clock = second(9.9);
    for (int tick = 0; tick < 6; ++tick)
        scan->PollerTimer();
    EXPECT_TRUE(sameHistory(history(), {zeroRecord, done}));
    EXPECT_EQ(scan->opentransports().used(), 0);
    ASSERT_EQ(mails.size(), 1u);
    // The hook gets the record as finally written, with the closing flags set.
    EXPECT_TRUE(sameRecord(mails[0], done));
    EXPECT_FALSE(lockedDuringMail) << "the arrival mail was offered with the history locked";
}

TEST_F(EventScanTest, AnEventTypeItDoesNotHandleIsNotPassedOnAgain) {
    std::unique_ptr<TEventScan> scan = makeScan();
    event(13, zoneAddress, 1, 2, second(0));
    scan->PollerTimer();
    // The first event of type 13 still reaches the handling and is counted; that is what turns the
    // type off.
    EXPECT_EQ(scan->counts().events, 1u);
    EXPECT_FALSE(scan->typeEnabled(13));
    EXPECT_TRUE(scan->typeEnabled(evTransportStart));
    event(13, zoneAddress, 1, 2, second(1));
    event(evTransportStart, zoneAddress, start0509, numbers, second(2));
    event(64, zoneAddress, 1, 2, second(3)); // beyond the types, ignored
    scan->PollerTimer();
    // Of the three later events just the transport start counts: 13 is turned off by now, and 64
    // is no valid type.
    EXPECT_EQ(scan->counts().events, 2u) << "a disabled type was passed on";
    // The start is taken in even though it came between two events that are passed over.
    EXPECT_EQ(scan->pendingTransport(zone).sendstation, 0x0305);
}

// One shape for the calls of all three hooks, so that a single list also shows their order.
struct CounterCall {
    std::string what;
    uint32_t a;
    uint32_t b;
    ZvDateTime time;
    // Compares every field, which lets the test check the whole list with one EXPECT_EQ.
    friend bool operator==(const CounterCall&, const CounterCall&) = default;
};

TEST_F(EventScanTest, CounterEventsGoToTheCounterWindowAfterTheTick) {
    std::vector<CounterCall> calls;
    EventScanHooks hooks;
    hooks.SetCounter = [&](uint8_t z, uint16_t a, uint16_t b) {
        // Packs the zone above the first number: zone 3 and 0x000A give 0x3000A.
        calls.push_back({"set", z * 0x10000u + a, b, 0});
    };
    hooks.ResetCounter = [&](uint8_t z, ZvDateTime t) { calls.push_back({"reset", z, 0, t}); };
    hooks.LogCounterState = [&](uint32_t state, ZvDateTime t) {
        calls.push_back({"state", state, 0, t});
    };
    std::unique_ptr<TEventScan> scan = makeScan(hooks);
    // The second value holds two numbers: 0x000A in the high half and 0x007B, which is 123, in the
    // low half.
    event(evCounter, 0x0306, 0x0300, 0x000A007B, second(0));
    event(evCounter, 0x0306, 0x0301, 0, second(1));
    event(evCounter, 0x0306, 0x0102, 0, second(2));
    // Makes no call: the list below ends with the one before it.
    event(evCounter, 0x0306, 0x0003, 0, second(3));
    scan->PollerTimer();
    scan->PollerTimer();
    // Reset and state carry the time of their event rather than that of the tick.
    EXPECT_EQ(calls, (std::vector<CounterCall>{{"set", 0x3000A, 123, 0},
                                               {"reset", 3, 0, second(1)},
                                               {"state", 1, 0, second(2)}}));
    // Counter events pass through the same scanner but leave no transport behind.
    EXPECT_TRUE(history().empty());
}

TEST_F(EventScanTest, FullTableAppendsTheTransportWithoutFollowingIt) {
    std::unique_ptr<TEventScan> scan = makeScan();
    // Runs up to and including slotCount, which makes one transport more than the table holds.
    for (uint32_t n = 0; n <= OpenTransports::slotCount; ++n)
        event(evTanAssigned, zoneAddress, 1000 + n, 0, second(n * 0.01));
    scan->PollerTimer(); // the first event
    scan->PollerTimer(); // the others
    // The zero record plus slotCount + 1 transports: the one without a slot is still appended.
    EXPECT_EQ(history().size(), OpenTransports::slotCount + 2u);
    EXPECT_EQ(scan->opentransports().used(), OpenTransports::slotCount);
    EXPECT_EQ(scan->counts().notFollowed, 1u);
    // The completion of the last one finds no slot: its record stays as appended.
    event(evTransportDone, zoneAddress, 1000 + OpenTransports::slotCount, 0, second(30));
    // TAN 1000 came first and has a slot, so this completion closes its record and frees the slot.
    event(evTransportDone, zoneAddress, 1000, 0, second(31));
    scan->PollerTimer();
    // Flags 0 is how the record was appended, so the completion did not reach it.
    EXPECT_EQ(history().back().flags, 0);
    EXPECT_EQ(history().at(1).flags, transportFlagClosed);
    EXPECT_EQ(scan->opentransports().used(), OpenTransports::slotCount - 1);
}

TEST_F(EventScanTest, AtMostTheTicksShareOfEventsIsHandledATick) {
    EventScanOptions o = options();
    // Small enough that eight events need several ticks.
    o.eventsPerTick = 3;
    TEventScan scan(link, *blocks, {}, o);
    for (int n = 0; n < 8; ++n)
        event(evTransportStart, zoneAddress, start0509, numbers, second(n));
    scan.PollerTimer();
    EXPECT_EQ(scan.counts().events, 1u);
    scan.PollerTimer();
    // The first tick takes 1 event, the second its full share of 3, and the last two the remaining
    // 3 and 1.
    EXPECT_EQ(scan.counts().events, 4u);
    scan.PollerTimer();
    scan.PollerTimer();
    EXPECT_EQ(scan.counts().events, 8u);
}

// Another writer (mass confirm of this program, or the station panel) holds the history lock.
TEST_F(EventScanTest, EventsWaitWhileAnotherWriterHoldsTheHistory) {
    EventScanOptions o = options();
    // Keeps the tick short: it gives up on the lock after 20 ms instead of holding up the test.
    o.lockTimeoutMs = 20;
    TEventScan scan(link, *blocks, {}, o);
    event(evTransportStart, zoneAddress, start0509, numbers, second(0));
    // Takes in event 2 before the other thread has the lock, so the tick below starts with the two
    // events that need the history.
    scan.PollerTimer();

    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread other([&] {
        HistoryLock lock(historyPath());
        held = lock.isLocked();
        while (!release)
            QThread::msleep(1);
    });
    // Without this wait the tick could write before the other thread holds the lock.
    while (!held)
        QThread::msleep(1);
    event(evTanAssigned, zoneAddress, tan, 0, second(1));
    event(evTransportDone, zoneAddress, tan, 0, second(2));
    scan.PollerTimer();
    EXPECT_TRUE(history().empty());
    // One tick met the lock and gave up, which counts as a single wait.
    EXPECT_EQ(scan.historyCounts().lockWaits, 1u);
    release = true;
    other.join();

    // The next tick makes up for it: both events take effect, and the history is the same as if
    // the lock had been free.
    scan.PollerTimer();
    EXPECT_TRUE(sameHistory(history(), {zeroRecord, startedWith([](Expected& e) {
                                            e.end = second(2);
                                            e.flags = transportFlagClosed;
                                        })}));
}

// An append that fails (a full disk, a broken share) is kept with the tick's other writes: the
// transport is in the table at the offset it is to have, so the events after it change it and
// not the zone's previous transport; the rewrite of that one lands, and the new record lands at
// its offset, with every change made to it, once the file takes it.
TEST_F(EventScanTest, TransportWhoseAppendFailedIsAppendedAndFollowedOnceItLands) {
    std::unique_ptr<TEventScan> scan = makeScan();
    // This transport lands normally, which makes the file 216 bytes long: the zero record and one
    // more.
    event(evTransportStart, zoneAddress, start0509, numbers, second(0));
    event(evTanAssigned, zoneAddress, tan, 0, second(1));
    scan->PollerTimer();
    scan->PollerTimer();
    event(evTransportStart, zoneAddress, start0509, numbers, second(2));
    event(evTanAssigned, zoneAddress, tan + 1, 0, second(3));
    // Goes to the zone and not to one TAN, so it must change both transports, including the one
    // whose append fails.
    event(evErrorCode, zoneAddress, 9, 0, second(4));
    {
        // Exactly the present size of the file: a rewrite at 108 still fits, while an append at
        // 216 does not. The limit ends with this block.
        const FileSizeLimit full(2 * sizeof(transport));
        ASSERT_TRUE(full.set());
        scan->PollerTimer();
        scan->PollerTimer();
    }
    EXPECT_EQ(scan->historyCounts().failedWrites, 2u);
    // Both are followed, although the second is not on file yet.
    EXPECT_EQ(scan->opentransports().used(), 2);
    EXPECT_TRUE(sameHistory(history(), {zeroRecord, startedWith([](Expected& e) {
                                            e.error = 9;
                                            e.flags = transportFlagOpen;
                                        })}));

    // No new event is written: this tick just repeats the writes that were kept.
    scan->PollerTimer();
    EXPECT_EQ(scan->opentransports().used(), 2);
    EXPECT_TRUE(sameHistory(history(), {zeroRecord, startedWith([](Expected& e) {
                                            e.error = 9;
                                            e.flags = transportFlagOpen;
                                        }),
                                        startedWith([](Expected& e) {
                                            // The offset it was given when its append first
                                            // failed, so the table and the file agree.
                                            e.own = e.prev = 216;
                                            e.tan = tan + 1;
                                            e.start = e.last = e.end = second(3);
                                            e.recno = 3;
                                            // Event 6 came before the record landed, so the error
                                            // and the open bit are in it from its first successful
                                            // write.
                                            e.error = 9;
                                            e.flags = transportFlagOpen;
                                        })}));
}

} // namespace
