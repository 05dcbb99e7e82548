// Transport blocks of a central control, logged as the gateway logs them and announced by the
// block watch, taken into the history by the event processing.
#include "apps/main/eventscan.h"

#include "apps/main/eventtable.h"
#include "tests/main/eventscantest.h"
#include "tests/plant/blocklog.h"

#include <optional>
#include <ostream>
#include <vector>

using namespace eventscantest;

namespace {

constexpr uint16_t blockid = 0x0105;
constexpr uint32_t tan = 4711;
constexpr uint16_t reportDevice = 0x0021;

// A transport report as a central control sends it: every field of its own value, the date and
// time 3 March 2015, 16:05:30 in BCD (minute byte given), report version 2, kind 64.
std::vector<uint8_t> report(uint32_t reportTan, uint8_t minuteBcd = 0x05) {
    std::vector<uint8_t> d(59, 0);
    d[0] = static_cast<uint8_t>(reportTan >> 24);
    d[1] = static_cast<uint8_t>(reportTan >> 16);
    d[2] = static_cast<uint8_t>(reportTan >> 8);
    d[3] = static_cast<uint8_t>(reportTan);
    d[4] = reportDevice & 0xFF;
    d[5] = 0x66;
    d[6] = 0x67;
    d[7] = 5; // sending station
    d[8] = 9; // destination station
    d[9] = 0x99;
    for (int i = 10; i < 14; ++i)
        d[i] = 0x72;
    d[14] = 0x80;
    d[15] = 0x81;
    d[16] = 0x08;
    d[17] = 0x02;
    for (int i = 18; i < 30; ++i)
        d[i] = static_cast<uint8_t>(i - 17);
    d[30] = 0xB0;
    d[31] = 0xB1;
    d[32] = 0xB2;
    d[33] = 0xB3;
    const uint8_t when[] = {0x15, 0x03, 0x03, 0x16, minuteBcd, 0x30};
    std::copy(std::begin(when), std::end(when), d.begin() + 34);
    d[46] = 0xB6;
    d[47] = 0x90;
    d[48] = 0x91;
    d[49] = zone;
    d[50] = 2;
    d[51] = 64;
    for (int i = 55; i < 59; ++i)
        d[i] = 0x76;
    return d;
}

// The fields that the report gives a transport record.
void takeReport(transport& t, uint32_t reportTan) {
    t.dest[0] = 0x010203;
    t.dest[1] = 0x040506;
    t.dest[2] = 0x070809;
    t.dest[3] = 0x0A0B0C;
    t.kind = 18; // 64 in a report of version 2
    t.reportversion = 2;
    t.sendstation = 0x0305;
    t.reportdev = static_cast<uint16_t>((reportTan >> 24) << 8 | (reportDevice & 0xFF));
    t.deststation = 0x0309;
    t.reportword = 0x6667;
    t.code = 0x72727272;
    t.code2 = 0x8081;
    t.value2 = 0x0802;
    t.value3 = static_cast<int16_t>(0x9091);
    const uint8_t bytes[] = {0xB2, 0xB3, 0xB0, 0x99, 0xB1, 0xB6};
    std::copy(std::begin(bytes), std::end(bytes), std::begin(t.reportbytes));
    t.tan = reportTan;
}

const ZvDateTime reportTime = at(16, 5, 30);

struct LoggedBlock {
    EventRecordNo recno;
    ZvDateTime time; // of the completing reply, the event's time
};

class EventScanBlocks : public EventScanTest {
  protected:
    // Logs the block from the central control of the zone, second by second from `from`, and
    // hands its start and reply to the block watch, which writes the block event.
    LoggedBlock logBlock(uint8_t kind, const std::vector<uint8_t>& bytes, double from,
                         bool goodSum = true) {
        double s = from;
        const canmsg20 start =
            log(blocktest::start(zone, 0, blockid, kind, static_cast<uint8_t>(bytes.size())),
                second(s++));
        for (std::size_t i = 0; i < bytes.size(); i += 10)
            log(blocktest::data(
                    zone, 0,
                    std::vector<uint8_t>(bytes.begin() + i,
                                         bytes.begin() + std::min(bytes.size(), i + 10))),
                second(s++));
        const uint16_t sum = static_cast<uint16_t>(blocktest::byteSum(bytes) + (goodSum ? 0 : 1));
        log(blocktest::end(zone, 0, blockid, sum), second(s++));
        const canmsg20 reply = log(blocktest::reply(zone, 0, blockid, 33), second(s));
        const auto n = static_cast<uint32_t>(events(reply.time).size());
        blocks->handlemessage(start);
        blocks->handlemessage(reply);
        EXPECT_EQ(events(reply.time).size(), n + 1u) << "the block watch wrote no event";
        return {EventRecordNo{n}, reply.time};
    }

    // Event 2 and event 14 of the TAN: its record at 108, open.
    void startTransport(TEventScan& scan, uint32_t startTan, double at) {
        event(evTransportStart, zoneAddress, 0x0509, 0x00120034, second(at));
        event(evTanAssigned, zoneAddress, startTan, 0, second(at + 1));
        tick(scan);
    }

    static void tick(TEventScan& scan) {
        scan.PollerTimer();
        scan.PollerTimer();
    }
};

transport startedRecord(uint32_t own, uint32_t startTan, double at, uint32_t recno) {
    return record({.own = own,
                   .tan = startTan,
                   .send = 0x0305,
                   .dest = 0x0309,
                   .dest1 = 0x34,
                   .dest2 = 0x12,
                   .start = second(at),
                   .last = second(at),
                   .end = second(at),
                   .recno = recno,
                   .error = transportNoError,
                   .prev = own});
}

TEST_F(EventScanBlocks, TransportBlock1UpdatesTheOpenTransport) {
    std::vector<uint16_t> bottles;
    EventScanHooks hooks;
    hooks.ReportSampleArrival = [&](uint16_t bottle, ZvDateTime) { bottles.push_back(bottle); };
    std::unique_ptr<TEventScan> scan = makeScan(hooks);
    startTransport(*scan, tan, 0);
    // A PC message stored a value for the report's device; the destination station reported
    // the value that a report of version 2 does not carry.
    event(evDeviceValue, reportDevice, 0xABCD, 0, second(2));
    event(evStationReport, 0x0309, 80, 77, second(3));
    const LoggedBlock block = logBlock(blockKindTransport1, report(tan), 10);
    tick(*scan);

    // Its start stays that of the TAN's first record; the event gives the latest and end time.
    transport expected = startedRecord(108, tan, 1, static_cast<uint32_t>(block.recno));
    takeReport(expected, tan);
    expected.lasttime = expected.endtime = block.time;
    expected.devvalue = 0xABCD;
    expected.value = 77;
    expected.flags = transportFlagOpen;
    EXPECT_TRUE(sameHistory(history(), {transport{}, expected}));
    EXPECT_EQ(scan->opentransports().used(), 1);
    EXPECT_EQ(scan->pendingTransport(zone).tan, tan);
    EXPECT_TRUE(bottles.empty()) << "the customer module is off";
}

TEST_F(EventScanBlocks, TransportBlock1WithoutOpenTransportIsAppendedAndFollowed) {
    std::vector<std::pair<uint16_t, ZvDateTime>> bottles;
    EventScanHooks hooks;
    hooks.ReportSampleArrival = [&](uint16_t bottle, ZvDateTime time) {
        bottles.emplace_back(bottle, time);
    };
    std::unique_ptr<TEventScan> scan = makeScan(hooks);
    scan->EnableModule(0);
    scan->EnableModule(32); // no such module: nothing
    const LoggedBlock block = logBlock(blockKindTransport1, report(0x2222), 10);
    tick(*scan);

    transport expected{};
    takeReport(expected, 0x2222);
    expected.ownoffset = expected.prevlink = 108;
    expected.starttime = reportTime;
    expected.lasttime = expected.endtime = block.time;
    expected.eventrecord = static_cast<uint32_t>(block.recno);
    expected.error = transportNoError;
    EXPECT_TRUE(sameHistory(history(), {transport{}, expected}));
    EXPECT_EQ(scan->opentransports().used(), 1);
    EXPECT_EQ(bottles, (std::vector<std::pair<uint16_t, ZvDateTime>>{{0x8081, block.time}}));

    event(evTransportDone, zoneAddress, 0x2222, 0, second(30));
    tick(*scan);
    EXPECT_EQ(history().at(1).flags, transportFlagClosed);
}

TEST_F(EventScanBlocks, BlockNotWholeInTheLogChangesNothing) {
    std::unique_ptr<TEventScan> scan = makeScan();
    startTransport(*scan, tan, 0);
    const std::vector<transport> before = history();
    logBlock(blockKindTransport1, report(tan), 10, false);
    tick(*scan);
    EXPECT_TRUE(sameHistory(history(), before));
    EXPECT_EQ(scan->counts().blocksInvalid, 1u);
}

// A zone change completes the zone's open transports, but not those of kind 18 or 20.
TEST_F(EventScanBlocks, ZoneChangeLeavesKind18Open) {
    std::unique_ptr<TEventScan> scan = makeScan();
    startTransport(*scan, tan, 0);
    event(evTanAssigned, zoneAddress, tan + 1, 0, second(2));
    logBlock(blockKindTransport2, report(tan), 10);
    tick(*scan);
    ASSERT_EQ(history().at(1).kind, 18);
    // A block "2" leaves the latest event of the transport as it was.
    EXPECT_EQ(history().at(1).lasttime, second(1));
    EXPECT_EQ(history().at(1).eventrecord, 1u);
    event(evZoneState, zoneAddress, 6, 0, second(20));
    clock = second(20);
    tick(*scan);
    clock = second(25);
    for (int n = 0; n < 6; ++n)
        scan->PollerTimer();
    EXPECT_EQ(history().at(1).flags, transportFlagOpen);
    EXPECT_EQ(history().at(2).flags, transportFlagClosed | transportFlagNotArrived);
    EXPECT_EQ(scan->opentransports().used(), 1);
}

// Block "3": the central control's report of a transport it closed, appended as its own record.
struct Block3Case {
    const char* name;
    uint32_t tan;
    uint8_t minuteBcd;
    enum class Before { Nothing, ClosedTransport, FollowUp } before;
    bool appended;
    bool reportedStart; // else the event's time
    uint16_t flags;
};

void PrintTo(const Block3Case& c, std::ostream* os) { *os << c.name; }

class EventScanBlock3 : public EventScanBlocks, public ::testing::WithParamInterface<Block3Case> {};

TEST_P(EventScanBlock3, AppendsOnlyANewTanOrAFollowUp) {
    const Block3Case& c = GetParam();
    std::unique_ptr<TEventScan> scan = makeScan();
    if (c.before == Block3Case::Before::ClosedTransport) {
        startTransport(*scan, c.tan, 0);
        event(evTransportDone, zoneAddress, c.tan, 0, second(2));
    } else if (c.before == Block3Case::Before::FollowUp) {
        event(evReportedTan, 0x0305, c.tan, 0, second(0));
    }
    tick(*scan);
    const std::vector<transport> before = history();
    const LoggedBlock block = logBlock(blockKindTransport3, report(c.tan, c.minuteBcd), 10);
    tick(*scan);

    const std::vector<transport> after = history();
    if (!c.appended) {
        EXPECT_TRUE(sameHistory(after, before));
        return;
    }
    ASSERT_EQ(after.size(), std::max<std::size_t>(before.size(), 1) + 1);
    transport expected{};
    takeReport(expected, c.tan);
    expected.ownoffset = static_cast<uint32_t>((after.size() - 1) * sizeof(transport));
    expected.prevlink = before.empty() ? expected.ownoffset : before.back().ownoffset;
    expected.starttime = c.reportedStart ? reportTime : block.time;
    expected.lasttime = expected.endtime = block.time;
    expected.eventrecord = static_cast<uint32_t>(block.recno);
    expected.error = -2;
    expected.flags = c.flags;
    EXPECT_TRUE(sameRecord(after.back(), expected));
    EXPECT_EQ(scan->opentransports().used(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, EventScanBlock3,
    ::testing::Values(Block3Case{"NewTan", 0x2222, 0x05, Block3Case::Before::Nothing, true, true,
                                 transportFlagClosed},
                      Block3Case{"InvalidBcdTimeTakesTheEventTime", 0x2222, 0x1A,
                                 Block3Case::Before::Nothing, true, false, transportFlagClosed},
                      Block3Case{"TanWithZeroLowBits", 0x01000000, 0x05,
                                 Block3Case::Before::Nothing, false, false, 0},
                      Block3Case{"TanOfAClosedTransport", tan, 0x05,
                                 Block3Case::Before::ClosedTransport, false, false, 0},
                      Block3Case{"TanWhoseLatestIsAFollowUp", tan, 0x05,
                                 Block3Case::Before::FollowUp, true, true,
                                 transportFlagClosed | transportFlagFollowUp}),
    [](const ::testing::TestParamInfo<Block3Case>& info) { return std::string(info.param.name); });

} // namespace
