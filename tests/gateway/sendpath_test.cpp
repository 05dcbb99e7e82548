#include "apps/gateway/lineformat.h"
#include "apps/gateway/sendpath.h"
#include "tests/support/capturedwarnings.h"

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
                  const LineTake take = takes.count(port) ? takes.at(port) : LineTake::Taken;
                  if (take == LineTake::Taken)
                      written.push_back({port, line, now - start});
                  return take;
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
    // What each port's queue does with a line; Taken unless set.
    std::map<int, LineTake> takes;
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
        LineTake take;
    };
    const Case cases[] = {
        {"zone without port", maketelegram(portlessZone, 252, 5, 70, {1}), LineTake::Taken},
        {"port not open", maketelegram(echoZone, 252, 5, 70, {1}), LineTake::Closed},
        {"no line form carries it", maketelegram(echoZone, 252, 5, 70, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
         LineTake::Taken},
        {"kind 8 without data", extended(echoZone, 8, {}), LineTake::Taken},
    };
    uint32_t count = 0;
    for (const Case& c : cases) {
        takes[echoPort] = c.take;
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

// A port whose queue is full keeps its telegrams, in order, and takes them as it makes room;
// the other ports go on meanwhile.
TEST_F(SendPathTest, AFullQueueKeepsItsTelegramsInOrderAndHoldsNoOtherPort) {
    takes[1] = LineTake::Full;
    for (uint8_t c = 0; c < 5; ++c)
        queue.push_back(maketelegram(plainZone, 252, 5, c, {}));
    queue.push_back(maketelegram(shortZone, 252, 5, 9, {}));
    path.sendnext();
    ASSERT_EQ(written.size(), 1u) << "the other port waited for the full one";
    EXPECT_EQ(written[0].port, 2);
    EXPECT_EQ(path.backlog(1), 5u);
    EXPECT_EQ(path.sentCount(), 6u);

    // The port makes room: its lines go at the next tick, in order.
    takes.erase(1);
    written.clear();
    path.onLineSent(2, true);
    EXPECT_TRUE(written.empty()) << "another port's outcome moved this port's lines";
    path.sendnext();
    ASSERT_EQ(written.size(), 5u);
    for (uint8_t c = 0; c < 5; ++c) {
        EXPECT_EQ(written[c].port, 1);
        EXPECT_EQ(written[c].line, buildline(maketelegram(plainZone, 252, 5, c, {}), 1)) << int{c};
    }
    EXPECT_EQ(path.backlog(1), 0u);
    EXPECT_EQ(path.failedCount(), 0u);
}

TEST_F(SendPathTest, TheBackloggedLinesGoOutAsTheirPortTellsOfRoom) {
    takes[1] = LineTake::Full;
    for (uint8_t c = 0; c < 3; ++c)
        queue.push_back(maketelegram(plainZone, 252, 5, c, {}));
    path.sendnext();
    ASSERT_TRUE(written.empty());
    // A telegram to the same port that comes later goes behind them, even once there is room.
    takes.erase(1);
    queue.push_back(maketelegram(plainZone, 252, 5, 3, {}));
    path.sendnext();
    ASSERT_EQ(written.size(), 4u);
    for (uint8_t c = 0; c < 4; ++c)
        EXPECT_EQ(written[c].line, buildline(maketelegram(plainZone, 252, 5, c, {}), 1))
            << "out of order at " << int{c};

    // The port's outcome makes room, and its backlog goes out without waiting for a tick.
    takes[1] = LineTake::Full;
    queue.push_back(maketelegram(plainZone, 252, 5, 4, {}));
    path.sendnext();
    EXPECT_EQ(path.backlog(1), 1u);
    takes.erase(1);
    path.onLineSent(1, true);
    EXPECT_EQ(path.backlog(1), 0u);
    ASSERT_EQ(written.size(), 5u);
    EXPECT_EQ(path.failedCount(), 0u);
}

TEST_F(SendPathTest, AFullBacklogStopsTheReadingAndLosesNothing) {
    takes[1] = LineTake::Full;
    for (size_t k = 0; k < SendPath::maxBacklogLines + 2; ++k)
        queue.push_back(maketelegram(plainZone, 252, 5, uint8_t(k), {}));
    queue.push_back(maketelegram(shortZone, 252, 5, 9, {}));
    path.sendnext();
    EXPECT_EQ(path.backlog(1), SendPath::maxBacklogLines);
    EXPECT_TRUE(path.pending()) << "the record beyond the bound was passed";
    EXPECT_EQ(queue.size(), 2u) << "the send files were read past the held record";
    EXPECT_EQ(path.sentCount(), SendPath::maxBacklogLines);

    // Room again: the backlog, the held record and the rest go in one tick, in order.
    takes.erase(1);
    path.sendnext();
    ASSERT_EQ(written.size(), SendPath::maxBacklogLines + 3);
    for (size_t k = 0; k < SendPath::maxBacklogLines + 2; k += 997)
        ASSERT_EQ(written[k].line, buildline(maketelegram(plainZone, 252, 5, uint8_t(k), {}), 1))
            << k;
    EXPECT_EQ(written.back().port, 2);
    EXPECT_EQ(path.sentCount(), SendPath::maxBacklogLines + 3);
    EXPECT_EQ(path.failedCount(), 0u);
}

TEST_F(SendPathTest, ABackloggedPortThatClosesCountsEachOfItsLinesFailedOnce) {
    takes[1] = LineTake::Full;
    for (uint8_t c = 0; c < 3; ++c)
        queue.push_back(maketelegram(plainZone, 252, 5, c, {}));
    path.sendnext();
    ASSERT_EQ(path.backlog(1), 3u);
    path.onPortClosed(1);
    EXPECT_EQ(path.failedCount(), 3u);
    EXPECT_EQ(path.backlog(1), 0u);
    takes[1] = LineTake::Closed;
    path.sendnext();
    path.onPortClosed(1);
    EXPECT_EQ(path.failedCount(), 3u);
}

// Losses told in the log as a run: the first, then a count at most once a minute, and the end.
TEST_F(SendPathTest, ARunOfFailuresIsLoggedOnceThenCountedThenItsEnd) {
    CapturedWarnings warnings("zelva.gateway.send");
    for (int k = 0; k < 50; ++k) {
        queue.push_back(maketelegram(portlessZone, 252, 5, 70, {}));
        path.sendnext();
        now += 100ms;
    }
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages()[0].contains(u"zone without port"))
        << warnings.messages()[0].toStdString();

    now += 60s;
    queue.push_back(maketelegram(portlessZone, 252, 5, 70, {}));
    path.sendnext();
    ASSERT_EQ(warnings.messages().size(), 2);
    EXPECT_TRUE(warnings.messages()[1].startsWith(u"50 more telegrams not sent"))
        << warnings.messages()[1].toStdString();

    // A line written within the minute does not end the run; one written a minute later does.
    queue.push_back(maketelegram(plainZone, 252, 5, 71, {}));
    path.sendnext();
    path.onLineSent(1, true);
    EXPECT_EQ(warnings.messages().size(), 2);
    now += 60s;
    queue.push_back(maketelegram(plainZone, 252, 5, 72, {}));
    path.sendnext();
    path.onLineSent(1, true);
    ASSERT_EQ(warnings.messages().size(), 3);
    EXPECT_TRUE(warnings.messages()[2].startsWith(u"telegrams go out again; 51 not sent in 125 s"))
        << warnings.messages()[2].toStdString();
    EXPECT_EQ(path.failedCount(), 51u);
}

} // namespace
