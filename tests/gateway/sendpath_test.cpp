#include "apps/gateway/lineformat.h"
#include "apps/gateway/sendpath.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <chrono>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uint8_t echoZone = 3;     // zv13zone 0: every telegram waits for its echo
constexpr uint8_t plainZone = 4;    // zv13zone 1: normal form, no echo
constexpr uint8_t shortZone = 5;    // zv13zone 2: short form
constexpr uint8_t portlessZone = 9; // no port
constexpr int echoPort = 0;

// The rest of the gateway as the send path sees it: queued telegrams, a port table, ports that
// record the lines queued on them (their outcomes are told by the test through onLineSent and
// onPortClosed), the message log and a clock stepped by hand.
class SendPathTest : public ::testing::Test {
  protected:
    SendPathTest()
        : path({
              [this](canmsg20& m) {
                  if (queue.empty())
                      return SendRead::NothingNew;
                  m = queue.front();
                  queue.pop_front();
                  return SendRead::Delivered;
              },
              [](uint8_t zone) -> std::optional<SendRoute> {
                  switch (zone) {
                  case echoZone:
                  case 7: // shares the echo zone's port, whose port zone is 7
                      return SendRoute{echoPort, 7};
                  case plainZone:
                      return SendRoute{1, plainZone};
                  case shortZone:
                      return SendRoute{2, shortZone};
                  default:
                      return std::nullopt;
                  }
              },
              [this](uint8_t zone) { return options.count(zone) ? options.at(zone) : uint8_t{0}; },
              [this](int port, const QByteArray& line) {
                  if (!portTakes)
                      return false;
                  written.push_back({port, line, now - start});
                  return true;
              },
              [this](canmsg20& m) { logged.push_back(m); },
              [this](int port) {
                  gaveUp.push_back({port, now - start});
              },
              [this] { return now; },
              [] { return ZvDateTime{46372.25}; },
          }) {}

    struct Written {
        int port;
        QByteArray line;
        Clock::duration at;
    };

    // The echo of a written line as the receive path logs it.
    canmsg20 echoOf(const Written& w, uint8_t portZone) {
        return decodeReceivedLine(w.line, false, portZone, 46372.25);
    }

    const Clock::time_point start = Clock::time_point{} + 1000s;
    Clock::time_point now = start;
    std::deque<canmsg20> queue;
    std::map<uint8_t, uint8_t> options{{7, 0}, {echoZone, 0}, {plainZone, 1}, {shortZone, 2}};
    bool portTakes = true;
    std::vector<Written> written;
    std::vector<canmsg20> logged;
    std::vector<std::pair<int, Clock::duration>> gaveUp;
    SendPath path;
};

canmsg20 extended(uint8_t zone, uint8_t kind, std::vector<uint8_t> data) {
    return maketelegram(zone, 252, 5, 70, data, kind, canFlagExtended);
}

TEST_F(SendPathTest, TelegramLeavesInTheLineFormOfItsZoneAndKind) {
    struct Case {
        const char* name;
        canmsg20 record;
        int port;
        QByteArray line;
    };
    const Case cases[] = {
        {"normal", maketelegram(plainZone, 252, 5, 70, {1, 2, 3}), 1, "0BFC054601020399595905\r"},
        {"short form", maketelegram(shortZone, 252, 5, 70, {1, 2, 3}), 2, "FC0546010203\r"},
        {"normal to a zone that shares a port: the port zone is named",
         maketelegram(echoZone, 252, 5, 70, {1}), echoPort, "09FC05460199595905\r"},
        {"kind 8", extended(plainZone, 8, {0x11, 0x22}), 1, "89FC05221199595908\r"},
        {"kind 9, padded to three bytes", extended(plainZone, 9, {0x11}), 1,
         "89FC11000099595909\r"},
        {"kind 10 of a zone", extended(plainZone, 10, {0x44}), 1, "8AFC054604449959590A\r"},
        {"extended other kind, short form ignored", extended(shortZone, 6, {0x44}), 2,
         "8AFC0546054499595906\r"},
    };
    for (const Case& c : cases) {
        written.clear();
        queue.push_back(c.record);
        path.sendnext();
        ASSERT_EQ(written.size(), 1u) << c.name;
        EXPECT_EQ(written[0].port, c.port) << c.name;
        EXPECT_EQ(written[0].line, c.line) << c.name;
        // The echo zone is acknowledged so that the next case is not held.
        if (path.echoAwaited())
            path.echocheck(echoOf(written[0], 7));
    }
    EXPECT_EQ(path.sentCount(), std::size(cases));
    EXPECT_EQ(path.failedCount(), 0u);
}

TEST_F(SendPathTest, WithoutEchoFourTransmissions864msApartThenTheLineIsGivenUp) {
    queue.push_back(maketelegram(echoZone, 252, 5, 70, {1}));
    queue.push_back(maketelegram(plainZone, 252, 5, 71, {}));
    // The send timer ticks every 25 ms for four seconds.
    for (; now - start <= 4000ms; now += 1ms)
        if ((now - start) % 25ms == 0ms)
            path.sendnext();

    ASSERT_GE(written.size(), 4u);
    const std::vector<Clock::duration> expected{0ms, 875ms, 1750ms, 2625ms};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(written[i].port, echoPort) << i;
        EXPECT_EQ(written[i].line, written[0].line) << i;
        EXPECT_EQ(written[i].at, expected[i]) << i;
    }
    ASSERT_EQ(gaveUp.size(), 1u);
    EXPECT_EQ(gaveUp[0].first, echoPort);
    EXPECT_EQ(gaveUp[0].second, 3500ms);
    EXPECT_EQ(path.failedCount(), 1u);
    // The wait held the other line; after the give-up its telegram leaves in the same tick.
    ASSERT_EQ(written.size(), 5u);
    EXPECT_EQ(written[4].port, 1);
    EXPECT_EQ(written[4].at, 3500ms);
    EXPECT_EQ(path.sentCount(), 2u);
}

TEST_F(SendPathTest, WithTheEchoTheNextTelegramLeavesAtOnce) {
    queue.push_back(maketelegram(echoZone, 252, 5, 70, {1, 2}));
    queue.push_back(maketelegram(echoZone, 252, 5, 71, {3}));
    path.sendnext();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(path.pending());

    now += 300ms;
    canmsg20 other = echoOf(written[0], 7);
    other.data[1] = 9;
    EXPECT_EQ(path.echocheck(other), SendStep::NotEcho);
    EXPECT_EQ(written.size(), 1u);

    EXPECT_EQ(path.echocheck(echoOf(written[0], 7)), SendStep::Echo);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[1].at, 300ms);
    EXPECT_EQ(written[1].line, "09FC05470399595905\r");
    EXPECT_FALSE(path.pending());
    EXPECT_TRUE(path.echoAwaited());
}

TEST_F(SendPathTest, EveryLineFormThatCanBeSentCanBeAcknowledged) {
    const canmsg20 records[] = {
        maketelegram(echoZone, 252, 5, 70, {1, 2, 3}),
        extended(echoZone, 10, {0x44, 0x45}), // comes back in the general layout
        extended(echoZone, 8, {0x11}),        // comes back marked damaged
        extended(echoZone, 9, {0x11}),        // padded to three bytes first
        extended(echoZone, 9, {}),
        extended(echoZone, 6, {0x01}),
    };
    for (const canmsg20& record : records) {
        written.clear();
        queue.push_back(record);
        path.sendnext();
        ASSERT_EQ(written.size(), 1u) << "kind " << int{record.kind};
        EXPECT_EQ(path.echocheck(echoOf(written[0], 7)), SendStep::Echo)
            << "kind " << int{record.kind} << " line " << written[0].line.constData();
    }
    EXPECT_FALSE(path.echoAwaited());
    EXPECT_EQ(path.failedCount(), 0u);
}

TEST_F(SendPathTest, PcMessageGoesToTheLogAndNeverToAPort) {
    canmsg20 pc = extended(0, canKindPcMessage, {1, 2});
    pc.position = 0x2000'0040;
    queue.push_back(pc);
    path.sendnext();
    EXPECT_TRUE(written.empty());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].position, 0u);
    EXPECT_EQ(logged[0].time, 46372.25);
    EXPECT_EQ(logged[0].command, 70);
    EXPECT_EQ(path.sentCount(), 0u);
    EXPECT_FALSE(path.pending());

    // Kind 10 of a zone, or without the extended flag, is an ordinary telegram.
    canmsg20 notExtended = pc;
    notExtended.flags = 0;
    queue.push_back(notExtended);
    path.sendnext();
    EXPECT_EQ(logged.size(), 1u);
}

TEST_F(SendPathTest, DroppedTelegramsAreCountedAndNeverWaitForAnEcho) {
    struct Case {
        const char* name;
        canmsg20 record;
        bool portTakes;
    };
    const Case cases[] = {
        {"zone without port", maketelegram(portlessZone, 252, 5, 70, {1}), true},
        {"port does not take the line", maketelegram(echoZone, 252, 5, 70, {1}), false},
        {"no line form carries it", maketelegram(echoZone, 252, 5, 70, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
         true},
        {"kind 8 without data", extended(echoZone, 8, {}), true},
    };
    uint32_t count = 0;
    for (const Case& c : cases) {
        portTakes = c.portTakes;
        queue.push_back(c.record);
        path.sendnext();
        ++count;
        EXPECT_TRUE(written.empty()) << c.name;
        EXPECT_FALSE(path.pending()) << c.name;
        EXPECT_FALSE(path.echoAwaited()) << c.name;
        EXPECT_EQ(path.sentCount(), count) << c.name;
        EXPECT_EQ(path.failedCount(), count) << c.name;
    }
    now += 10s;
    path.sendnext();
    EXPECT_TRUE(gaveUp.empty());
}

TEST_F(SendPathTest, ShortFormZoneGetsOneTelegramPerTickOthersBackToBack) {
    for (uint8_t c = 0; c < 3; ++c)
        queue.push_back(maketelegram(shortZone, 252, 5, c, {}));
    for (uint8_t c = 0; c < 3; ++c)
        queue.push_back(maketelegram(plainZone, 252, 5, c, {}));
    path.sendnext();
    EXPECT_EQ(written.size(), 1u);
    path.sendnext();
    EXPECT_EQ(written.size(), 2u);
    path.sendnext();
    EXPECT_EQ(written.size(), 3u);
    path.sendnext(); // the plain zone takes all of its telegrams in one tick
    EXPECT_EQ(written.size(), 6u);
}

TEST_F(SendPathTest, ALineHeldOnOnePortDoesNotDelayTelegramsToTheOthers) {
    // The plain zone's port is held by XOFF: its lines stay queued and no outcome comes.
    queue.push_back(maketelegram(plainZone, 252, 5, 70, {1}));
    queue.push_back(maketelegram(shortZone, 252, 5, 71, {2}));
    queue.push_back(maketelegram(echoZone, 252, 5, 72, {3}));
    path.sendnext();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].port, 1);
    EXPECT_EQ(written[1].port, 2);
    EXPECT_EQ(written[1].at, 0ms);

    path.sendnext();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[2].port, echoPort);
    EXPECT_EQ(written[2].at, 0ms);
    path.onLineSent(2, true);
    path.onLineSent(echoPort, true);
    EXPECT_EQ(path.echocheck(echoOf(written[2], 7)), SendStep::Echo);

    // The held line still leaves room for the next telegram to its own port and to the others.
    queue.push_back(maketelegram(plainZone, 252, 5, 73, {}));
    queue.push_back(maketelegram(shortZone, 252, 5, 74, {}));
    path.sendnext();
    EXPECT_EQ(written.size(), 5u);
    EXPECT_EQ(path.sentCount(), 5u);
    EXPECT_EQ(path.failedCount(), 0u);

    // XOFF held past the port's deadline: both of its lines fail, and count once each.
    path.onLineSent(1, false);
    path.onLineSent(1, false);
    EXPECT_EQ(path.failedCount(), 2u);
    path.onLineSent(1, false); // nothing is open on the port any more
    EXPECT_EQ(path.failedCount(), 2u);
}

TEST_F(SendPathTest, OutcomesOfQueuedLinesAreCountedInTheOrderTheyWereQueued) {
    // An extended telegram of the echo zone keeps its own zone, whose setting asks no echo; a
    // normal telegram to the same port names the port zone 7, which waits for echoes.
    options[echoZone] = 1;
    queue.push_back(extended(echoZone, 6, {1}));
    queue.push_back(maketelegram(7, 252, 5, 70, {2}));
    path.sendnext();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].port, echoPort);
    EXPECT_EQ(written[1].port, echoPort);
    ASSERT_TRUE(path.echoAwaited());

    path.onLineSent(echoPort, false); // the line without echo: a failed send
    EXPECT_EQ(path.failedCount(), 1u);
    path.onLineSent(echoPort, false); // the awaited line: a resend without echo, not yet counted
    EXPECT_EQ(path.failedCount(), 1u);
    EXPECT_TRUE(path.echoAwaited());

    // A resend is a line of its own: its outcome is told apart from that of the next line.
    now += 875ms;
    path.sendnext();
    ASSERT_EQ(written.size(), 3u);
    queue.push_back(extended(echoZone, 6, {4}));
    EXPECT_EQ(path.echocheck(echoOf(written[2], 7)), SendStep::Echo);
    ASSERT_EQ(written.size(), 4u);
    path.onLineSent(echoPort, true);  // the resend
    path.onLineSent(echoPort, false); // the next line
    EXPECT_EQ(path.failedCount(), 2u);
}

TEST_F(SendPathTest, AFailedLineAwaitingItsEchoIsResentAndCountedOnlyAtTheGiveUp) {
    queue.push_back(maketelegram(echoZone, 252, 5, 70, {1}));
    path.sendnext();
    ASSERT_EQ(written.size(), 1u);
    path.onLineSent(echoPort, false);
    EXPECT_EQ(path.failedCount(), 0u);
    EXPECT_TRUE(path.echoAwaited());

    // Every transmission fails: the wait resends as if no echo had come, then gives up.
    for (; now - start <= 4000ms; now += 25ms) {
        const size_t before = written.size();
        path.sendnext();
        if (written.size() > before)
            path.onLineSent(echoPort, false);
    }
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[1].at, 875ms);
    ASSERT_EQ(gaveUp.size(), 1u);
    EXPECT_EQ(path.failedCount(), 1u);
}

TEST_F(SendPathTest, LinesDroppedWhenAPortClosesAreFailedSends) {
    queue.push_back(maketelegram(plainZone, 252, 5, 70, {1}));
    queue.push_back(maketelegram(plainZone, 252, 5, 71, {2}));
    queue.push_back(maketelegram(echoZone, 252, 5, 72, {3}));
    path.sendnext();
    ASSERT_EQ(written.size(), 3u);

    path.onLineSent(1, true);
    path.onPortClosed(1);
    EXPECT_EQ(path.failedCount(), 1u) << "the written line counted, or the dropped one not";
    // The echo wait accounts for its own line when its port is closed under it.
    path.onPortClosed(echoPort);
    EXPECT_EQ(path.failedCount(), 1u);
    EXPECT_TRUE(path.echoAwaited());

    // An outcome that comes after the close is not counted again, and a new line on the
    // reopened port is told apart from the dropped ones.
    path.onLineSent(1, false);
    EXPECT_EQ(path.failedCount(), 1u);
    queue.push_back(maketelegram(plainZone, 252, 5, 73, {}));
    path.onLineSent(echoPort, true);
    EXPECT_EQ(path.echocheck(echoOf(written[2], 7)), SendStep::Echo);
    ASSERT_EQ(written.size(), 4u);
    path.onLineSent(1, false);
    EXPECT_EQ(path.failedCount(), 2u);
}

} // namespace
