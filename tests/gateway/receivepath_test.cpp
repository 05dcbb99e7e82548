/*
 * Checks the path of received bytes into the CAN log: splitlines cuts a port's reads into lines,
 * and each completed line becomes a canmsg20 record that a block handler may change before it is
 * logged and that the echo check sees too. The tests need no serial port; they pass the bytes in
 * and read the log file back. Unfinished text, error mark, data flag and message count belong to
 * one port each, and the test supplies the clock.
 */
#include "apps/gateway/receivepath.h"

#include "platform/zvpath.h"
#include "shared/model/logfilename.h"
#include "tests/gateway/canlogrecords.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <vector>

namespace {

// Sender 252, receiver 5, command 70, data 1 2 3, kind 5.
const QByteArray telegram = "0BFC054601020399595905\r";
// Extended line of kind 5 carrying zone 9 and data 1 2.
const QByteArray extendedToZone9 = "8BFC054609010299595905\r";

class ReceivePathTest : public ::testing::Test {
  protected:
    // The clock lambda uses now and clockCalls, which are declared after path and not yet
    // initialised when it is made, so it may be called only once all members exist.
    ReceivePathTest() : writer(dir.dataDir()), path(writer, [this] { return clock(); }) {
        path.setPortZone(0, 7);
        path.setPortZone(3, 5);
        path.setPortZone(4, 12);
    }

    ZvDateTime clock() {
        ++clockCalls;
        return now;
    }
    // Reads the whole file anew at each call. Its name is made from now, so a test that moves the
    // clock has to stay within the same log file.
    std::vector<canmsg20> logged() const {
        return canLogRecords(
            zvpath::join(dir.dataDir(), canDataFolderName() + "/" + canLogFileName(now)));
    }
    std::vector<uint8_t> loggedCommands() const {
        std::vector<uint8_t> out;
        for (const canmsg20& m : logged())
            out.push_back(m.command);
        return out;
    }

    const TestDataDir dir;
    CanLogWriter writer;
    ReceivePath path;
    ZvDateTime now = encodeDateTime({2024, 3, 5, 14, 20}).value();
    int clockCalls = 0;
};

TEST_F(ReceivePathTest, LinesOfTwoPortsAreLoggedWithZonePortIndexAndFlags) {
    path.splitlines(telegram, 0);
    path.splitlines(extendedToZone9, 3);
    // The first byte says 5, but only two bytes are there. The line is logged all the same,
    // flagged and with the port's zone.
    path.splitlines("05FC\r", 3);
    const std::vector<canmsg20> records = logged();
    ASSERT_EQ(records.size(), 3u);

    EXPECT_EQ(records[0].zone, 7);
    EXPECT_EQ(canLine(records[0]), 0);
    EXPECT_EQ(records[0].flags, 0);
    EXPECT_EQ(records[0].sender, 252);
    EXPECT_EQ(records[0].receiver, 5);
    EXPECT_EQ(records[0].length, 3);
    EXPECT_EQ(records[0].time, now);

    // Both full lines are 11 bytes long; here zone 9 takes one of them, which leaves two data
    // bytes instead of three, and it wins over the port's zone, 5.
    EXPECT_EQ(records[1].zone, 9);
    EXPECT_EQ(canLine(records[1]), 3);
    EXPECT_EQ(records[1].flags, canFlagExtended);
    EXPECT_EQ(records[1].length, 2);
    EXPECT_EQ(records[1].data[0], 1);
    // A record carries its own byte position in the file: the second starts right behind the
    // first.
    EXPECT_EQ(canOffset(records[1]), sizeof(canmsg20));

    EXPECT_EQ(records[2].zone, 5);
    EXPECT_EQ(canLine(records[2]), 3);
    EXPECT_EQ(records[2].flags, canFlagNotEvaluated | canFlagBadLengthByte | canFlagLengthMismatch);
}

// after needs one entry per read, and each entry lists the whole log so far, not just the newest
// lines.
struct SplitCase {
    const char* name;
    std::vector<QByteArray> reads;
    // Commands in the log after each read.
    std::vector<std::vector<uint8_t>> after;
};

class ReceivePathSplit : public ReceivePathTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(ReceivePathSplit, LogsEachCompletedLineOnceInOrder) {
    const SplitCase& c = GetParam();
    for (size_t k = 0; k < c.reads.size(); ++k) {
        path.splitlines(c.reads[k], 0);
        EXPECT_EQ(loggedCommands(), c.after[k]) << "after read " << k;
    }
    for (const canmsg20& m : logged()) {
        EXPECT_EQ(m.flags, 0) << "a clean line was parsed as damaged";
        EXPECT_EQ(m.length, 3);
        EXPECT_EQ(m.data[2], 3);
    }
}

// The literals are broken after \x8C because a hex escape takes in every hex digit that follows,
// so the line's next digits would become part of it. The bytes 46, 47 and 48 are commands 70, 71
// and 72.
INSTANTIATE_TEST_SUITE_P(
    Reads, ReceivePathSplit,
    ::testing::Values(SplitCase{"CrWithALaterRead", {"0BFC05460102039959", "5905\r"}, {{}, {70}}},
                      SplitCase{"TwoLinesInOneReadWithLf",
                                {"0BFC054601020399595905\r\n0BFC054701020399595905\r\n"},
                                {{70, 71}}},
                      SplitCase{"NoiseInsideALine",
                                {"0BFC0546\x8C"
                                 "01020399595905\r",
                                 "0BFC05\x8C\x8C"
                                 "4801020399595905\r"},
                                {{70}, {70, 72}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceivePathTest, ErrorEventMarksExactlyTheNextRecordOfThatPort) {
    std::vector<int> shown;
    path.setErrorShown([&](int port) { shown.push_back(port); });
    path.com1ErrorOccurred(4, "Overrun");
    EXPECT_TRUE(path.errorMarked(4));
    EXPECT_TRUE(path.errorText(4).startsWith("Overrun  -  "));
    EXPECT_EQ(shown, std::vector<int>{4});

    path.splitlines(telegram, 3);
    path.splitlines(telegram, 4);
    path.splitlines(telegram, 4);
    const std::vector<canmsg20> records = logged();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].flags, 0);
    EXPECT_EQ(records[1].flags, canFlagNotEvaluated | canFlagPortError);
    EXPECT_EQ(canLine(records[1]), 4);
    EXPECT_EQ(records[2].flags, 0);
    EXPECT_FALSE(path.errorMarked(4));
}

TEST_F(ReceivePathTest, ArrivalIsTakenOncePerReadForAllItsLines) {
    path.splitlines(telegram + telegram + "0BFC", 0);
    EXPECT_EQ(clockCalls, 1);
    const ZvDateTime first = now;
    // Times count in days, so this is one second. The third record gets the time of the read that
    // brings its CR, not of the one that began the line.
    now += 1.0 / 86400;
    path.splitlines("05460102039959595905\r", 0);
    EXPECT_EQ(clockCalls, 2);
    const std::vector<canmsg20> records = logged();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].time, first);
    EXPECT_EQ(records[1].time, first);
    EXPECT_EQ(records[2].time, now);
}

// The block transfer sees each command until it says it does not handle it; what it changes in a
// record it handles is what the log holds.
TEST_F(ReceivePathTest, BlockTransferIsOfferedACommandUntilItDeclinesIt) {
    std::map<uint8_t, int> offered;
    path.setBlockHandler([&](canmsg20& m, uint8_t portZone) {
        ++offered[m.command];
        EXPECT_EQ(portZone, 7);
        // Returning false for 70 ends the offers of that command, hence one offer in three rounds;
        // 200, C8 in the line, is accepted and offered each time.
        if (m.command != 200)
            return false;
        m.zone = 42;
        return true;
    });
    const QByteArray block = "0BFC05C801020399595905\r";
    for (int k = 0; k < 3; ++k)
        path.splitlines(telegram + block, 0);
    EXPECT_EQ(offered[70], 1);
    EXPECT_EQ(offered[200], 3);
    EXPECT_FALSE(path.offersToBlockTransfer(70));
    EXPECT_TRUE(path.offersToBlockTransfer(200));
    const std::vector<canmsg20> records = logged();
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0].zone, 7);
    EXPECT_EQ(records[1].zone, 42);
}

TEST_F(ReceivePathTest, EchoCheckSeesEachRecordAsLogged) {
    std::vector<canmsg20> seen;
    path.setEchoCheck([&](const canmsg20& m) { seen.push_back(m); });
    path.splitlines(telegram + telegram, 3);
    const std::vector<canmsg20> records = logged();
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_EQ(records.size(), 2u);
    // Compares all bytes, so the file position and the time have to be filled in before the echo
    // check is called.
    for (size_t k = 0; k < 2; ++k)
        EXPECT_EQ(std::memcmp(&seen[k], &records[k], sizeof(canmsg20)), 0) << k;
}

TEST_F(ReceivePathTest, AnyArrivalSetsTheDataFlagAndLoggedLinesAreCounted) {
    path.splitlines("", 0);
    EXPECT_FALSE(path.takeDataReceived(0));
    path.splitlines("0B", 0);
    // Half a line is enough for the flag, while the count waits for the CR. Both calls also reset
    // what they return, so asking again gives false or 0.
    EXPECT_TRUE(path.takeDataReceived(0));
    EXPECT_FALSE(path.takeDataReceived(0));
    EXPECT_EQ(path.takeMessageCount(0), 0u);
    path.splitlines("FC054601020399595905\r" + telegram, 0);
    EXPECT_EQ(path.takeMessageCount(0), 2u);
    EXPECT_EQ(path.takeMessageCount(0), 0u);
    EXPECT_FALSE(path.takeDataReceived(3));
}

// The port watchdog and the notifications read every port in use; the rest of an unfinished
// line is fetched at once, but a line that never ends cannot keep the thread.
TEST_F(ReceivePathTest, ReadingThePortsFetchesTheRestOfAnUnfinishedLineWithinBounds) {
    std::map<int, std::deque<QByteArray>> queued;
    queued[0] = {"0BFC0546", "01020399595905\r"};
    queued[3] = {telegram};
    queued[5] = {telegram}; // no zone: the port is free and not read
    int reads = 0;
    const auto read = [&](int port) {
        ++reads;
        std::deque<QByteArray>& q = queued[port];
        if (q.empty())
            return QByteArray();
        QByteArray text = q.front();
        q.pop_front();
        return text;
    };
    path.com1DataAvailable(read);
    // Port 0 stops in mid-line, so all three are read again. That pass also brings text, yet no
    // third follows: only an unfinished line asks for another pass.
    EXPECT_EQ(reads, 6); // ports 0, 3 and 4, twice
    EXPECT_EQ(logged().size(), 2u);
    EXPECT_EQ(queued[5].size(), 1u);

    reads = 0;
    // Port 4 keeps sending 0B and never a CR, so the pass limit alone ends the loop.
    path.com1DataAvailable([&](int port) {
        ++reads;
        return port == 4 ? QByteArray("0B") : QByteArray();
    });
    EXPECT_EQ(reads, 3 * ReceivePath::maxReadPasses);
}

TEST_F(ReceivePathTest, PortsOutsideTheTableAreIgnored) {
    // 16 is the first index past the sixteen ports and -1 lies before them; neither may reach the
    // per-port state.
    path.splitlines(telegram, 16);
    path.splitlines(telegram, -1);
    path.com1ErrorOccurred(16, "x");
    EXPECT_TRUE(logged().empty());
}

} // namespace
