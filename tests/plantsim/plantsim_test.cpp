/*
 * Checks the simulated plant at three levels: the pacing of output on a clock set by the test, the
 * plant on real pseudo-terminals, and the built program driven through stdin and stdout. PcPort
 * plays the PC: it writes lines built from telegrams, remembers them, and collects raw bytes,
 * split lines and read times, so a test can skip echoes, decode answers and measure delays. The
 * plant works on its own thread, so tests wait for its state with waitUntil, or read the port up
 * to a deadline, before they compare. Delays are checked as lower bounds, from a time taken before
 * sending to one taken after reading, so a slow machine does not fail them.
 */
#include "tests/plantsim/plantsim.h"

#include "apps/gateway/lineformat.h"
#include "shared/model/byteorder.h"
#include "shared/model/deviceid.h"
#include "tests/support/receivedlines.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// An upper limit for waits that normally end much sooner; it costs its full length when something
// expected does not come.
constexpr auto patience = 3000ms;
constexpr uint8_t zone1 = 1;

canmsg20 telegram(uint8_t zone, uint8_t sender, uint8_t receiver, uint8_t command,
                  std::vector<uint8_t> data, uint8_t flags = 0, uint8_t kind = canKindNormal) {
    // maketelegram takes the kind before the flags, this helper the flags before the kind. Both
    // are uint8_t, so a swapped pair would compile without complaint.
    return maketelegram(zone, sender, receiver, command, data, kind, flags);
}

// Pointers do not convert to uint8_t, so the braces choose the range constructor: the result holds
// the `length` bytes in use, not the two ends.
std::vector<uint8_t> dataOf(const canmsg20& m) { return {m.data, m.data + m.length}; }

// The plant's central control answers this telegram, so tests send it to see whether a line
// responds. The fault tests also let the plant send it, as an undamaged line behind the damaged
// one.
const canmsg20 probe = telegram(zone1, 255, 0, 61, {58});

// The PC's end of a simulated line, opened by its device path as the gateway opens its ports.
class PcPort {
  public:
    // A failed open leaves m_fd at -1 and the terminal calls after it fail without effect, so a
    // bad path shows in isOpen. O_NOCTTY keeps the line from becoming the test's controlling
    // terminal.
    explicit PcPort(const QString& path, uint8_t zone = zone1) : m_zone(zone) {
        m_fd = open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios settings{};
        tcgetattr(m_fd, &settings);
        // Without raw mode the terminal would hold input back until a line feed, turn CR into LF
        // and echo the plant's own text back to it.
        cfmakeraw(&settings);
        tcsetattr(m_fd, TCSANOW, &settings);
    }
    ~PcPort() { close(m_fd); }
    bool isOpen() const { return m_fd >= 0; }

    void write(const QByteArray& bytes) {
        // A short write fails the test too, as the rest of the line would be missing. ASSERT_EQ
        // leaves just this function, so the calling test runs on.
        ASSERT_EQ(::write(m_fd, bytes.constData(), bytes.size()), bytes.size());
    }
    void send(const canmsg20& m) {
        const QByteArray line = buildline(m, 0);
        // Noted for nextFromPlant, which tells echoes from the plant's own lines by this text.
        // Bytes passed straight to write are not noted, so their echo would count as a line of the
        // plant.
        m_sent.append(line);
        write(line);
    }

    // Reads until `done` holds for everything read so far, or the time is up.
    bool readUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const SimClock::time_point deadline = SimClock::now() + timeout;
        // The condition is tested before the clock, so something an earlier call already read
        // succeeds at once, even with no time left.
        while (!done()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SimClock::now());
            if (left <= 0ms)
                return false;
            pollfd fd{m_fd, POLLIN, 0};
            // The cast cuts fractions: 5.9 ms left reads as 5, and the extra millisecond lets poll
            // sleep past the deadline. A timeout or an interrupted poll goes back to the loop,
            // which decides whether to go on.
            if (poll(&fd, 1, static_cast<int>(left.count()) + 1) <= 0)
                continue;
            char buffer[512];
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            // The port is non-blocking, so a read may come back with nothing; that is no end of
            // input here and is tried again until the deadline.
            if (n <= 0)
                continue;
            const QByteArray bytes(buffer, n);
            // The time is taken after the read and stands for the whole chunk, so it can be later
            // than a byte's arrival but not earlier. Lower bounds on delays rely on that.
            m_reads.push_back({bytes, SimClock::now()});
            m_raw += bytes;
            // A read may end in the middle of a line or hold several. The splitter is a member so
            // that an unfinished line carries over to the next read.
            for (const ReceivedLine& line : splitReceived(m_splitter, bytes))
                m_lines.append(line);
        }
        return true;
    }
    // `count` is the total since the port was opened, not the number of further lines: after
    // readLines(1), readLines(2) waits for one more.
    bool readLines(qsizetype count, std::chrono::milliseconds timeout = patience) {
        return readUntil([&] { return m_lines.size() >= count; }, timeout);
    }
    // The next telegram the plant wrote, skipping the echoes of the PC's own lines.
    std::optional<canmsg20> nextFromPlant(std::chrono::milliseconds timeout = patience) {
        // First uses up lines already read, then waits for one more. The timeout starts anew for
        // each wait, so skipped echoes can make the call last longer than `timeout`.
        for (;;) {
            while (m_taken < m_lines.size()) {
                const QByteArray& text = m_lines[m_taken++].text;
                // The comparison is by text alone, so a line of the plant that equals one the PC
                // has sent is skipped as well.
                if (!m_sent.contains(text))
                    return decodeReceivedLine(text, false, m_zone, 0);
            }
            // At this point m_taken equals the number of lines read, so one more than that is the
            // next new line.
            if (!readLines(m_taken + 1, timeout))
                return std::nullopt;
        }
    }

    const QList<ReceivedLine>& lines() const { return m_lines; }
    const QByteArray& raw() const { return m_raw; }
    const std::vector<std::pair<QByteArray, SimClock::time_point>>& reads() const {
        return m_reads;
    }

  private:
    // Owned by this object, which has no copy protection: a copy would close the same descriptor a
    // second time.
    int m_fd = -1;
    uint8_t m_zone;
    LineSplitter m_splitter;
    QList<QByteArray> m_sent;
    QList<ReceivedLine> m_lines;
    // Index of the first line nextFromPlant has not looked at yet. readLines does not move it, so
    // a test can check an echo in lines() and still ask for the answer afterwards.
    qsizetype m_taken = 0;
    // Keeps the bytes as read, CR and LF included, so that faults can be compared byte for byte.
    QByteArray m_raw;
    // One entry for each read that brought data; the sizes add up to that of m_raw, which lets
    // arrivalOf find the read a byte came in.
    std::vector<std::pair<QByteArray, SimClock::time_point>> m_reads;
};

// The shortest time the line needs for that many characters. At 38400 baud and ten bits a
// character, 96 characters take 25 ms.
std::chrono::nanoseconds lineTime(qsizetype chars) { return chars * charTime; }

// --- the transmitter alone, on a clock the test sets --------------------------------------------

TEST(PacedTransmitter, NoCharacterLeavesBeforeItsTenBitTimes) {
    PacedTransmitter tx;
    // The transmitter gets the time as an argument, so any start will do and nothing here has to
    // sleep.
    const SimClock::time_point t0{};
    tx.queue(OutChunk{"0123456789"}, t0);
    // One nanosecond before the first character is complete, nothing may leave yet.
    EXPECT_EQ(tx.take(t0 + lineTime(1) - 1ns), QByteArray());
    EXPECT_EQ(tx.take(t0 + lineTime(4)), "0123");
    EXPECT_EQ(tx.nextDue(t0 + lineTime(4)), t0 + lineTime(5));
    // A late call catches up: the six characters left came due at 5 to 10 character times and
    // leave together, where a pace restarted at the call would hold them back.
    EXPECT_EQ(tx.take(t0 + lineTime(100)), "456789");
    EXPECT_TRUE(tx.idle());
}

TEST(PacedTransmitter, GapCountsFromTheEndOfThePreviousChunk) {
    PacedTransmitter tx;
    const SimClock::time_point t0{};
    tx.queue(OutChunk{"ab"}, t0);
    tx.queue(OutChunk{"cd", 50ms}, t0);
    // The gap is just over at this moment, but "c" still needs its own character time, so "ab" is
    // all that comes out.
    EXPECT_EQ(tx.take(t0 + lineTime(2) + 50ms), "ab");
    EXPECT_EQ(tx.nextDue(t0 + lineTime(2) + 50ms), t0 + lineTime(3) + 50ms);
    EXPECT_EQ(tx.take(t0 + lineTime(4) + 50ms), "cd");
}

TEST(PacedTransmitter, DelayedChunkWaitsAndRefusedBytesGoFirst) {
    PacedTransmitter tx;
    const SimClock::time_point t0{};
    // The third value is the earliest start. At 199 ms nothing leaves; the text is complete four
    // character times after 200 ms.
    tx.queue(OutChunk{"late", {}, t0 + 200ms}, t0);
    EXPECT_EQ(tx.take(t0 + 199ms), QByteArray());
    EXPECT_EQ(tx.take(t0 + 200ms + lineTime(4)), "late");
    // Stands for a terminal that took "la" and refused the rest. The returned bytes make the
    // transmitter busy again and leave with the next take.
    tx.giveBack("te");
    EXPECT_FALSE(tx.idle());
    EXPECT_EQ(tx.take(t0 + 300ms), "te");
}

// --- the plant on real pseudo-terminals ----------------------------------------------------------

TEST(PlantSim, PublishesItsLines) {
    PlantSim sim(2);
    QTemporaryDir dir;
    const QString file = dir.filePath("lines.txt");
    ASSERT_TRUE(sim.writeLineList(file));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray expected = "LINE 0 " + sim.devicePath(0).toLocal8Bit() + "\nLINE 1 " +
                                sim.devicePath(1).toLocal8Bit() + "\n";
    EXPECT_EQ(in.readAll(), expected);
    EXPECT_NE(sim.devicePath(0), sim.devicePath(1));
}

TEST(PlantSim, EchoesWhatThePcWritesAndRecordsIt) {
    PlantSim sim(1);
    PcPort pc(sim.devicePath(0));
    ASSERT_TRUE(pc.isOpen());
    const canmsg20 sent = telegram(zone1, 252, 5, 70, {1, 2, 3});
    pc.send(sent);
    ASSERT_TRUE(pc.readLines(1));
    EXPECT_EQ(pc.lines()[0].text, buildline(sent, 0));

    // The echo's arrival does not show that the record is already visible to this thread, so the
    // test waits for the record itself.
    ASSERT_TRUE(sim.waitUntil([&] { return !sim.received().empty(); }, patience));
    const SimReceived r = sim.received()[0];
    EXPECT_EQ(r.text, buildline(sent, 0));
    EXPECT_EQ(r.msg.command, 70);
    EXPECT_EQ(r.msg.zone, zone1);
    EXPECT_EQ(dataOf(r.msg), (std::vector<uint8_t>{1, 2, 3}));
}

// The lines the PC writes carry their number in the command byte, so the echoes tell which came
// back.
std::vector<uint8_t> echoedCommands(const PcPort& pc) {
    std::vector<uint8_t> commands;
    for (const ReceivedLine& line : pc.lines())
        commands.push_back(decodeReceivedLine(line.text, false, zone1, 0).command);
    return commands;
}

TEST(PlantSim, EchoCanBeSwitchedOffOrLoseEveryKth) {
    struct Case {
        EchoSetting echo;
        std::vector<uint8_t> expected;
    };
    const std::vector<Case> cases = {
        {EchoSetting{}, {1, 2, 3, 4}},
        {EchoSetting{.enabled = false}, {}},
        {EchoSetting{.dropEvery = 2}, {1, 3}},
        {EchoSetting{.dropEvery = 3}, {1, 2, 4}},
    };
    for (const Case& c : cases) {
        PlantSim sim(1);
        sim.setEcho(0, c.echo);
        PcPort pc(sim.devicePath(0));
        for (uint8_t k = 1; k <= 4; ++k)
            pc.send(telegram(zone1, 252, 5, k, {}));
        // allSent also holds while the plant has not read anything yet. It tells something about
        // the echoes only once all four lines have been received.
        ASSERT_TRUE(sim.waitUntil([&] { return sim.received().size() == 4; }, patience));
        ASSERT_TRUE(sim.waitUntil([&] { return sim.allSent(); }, patience));
        // The condition never holds, so this listens for the full 100 ms; an echo too many, or an
        // unexpected answer, would then show in the comparison.
        pc.readUntil([] { return false; }, 100ms);
        EXPECT_EQ(echoedCommands(pc), c.expected);
    }
}

TEST(PlantSim, EchoComesLateWhenDelayed) {
    PlantSim sim(1);
    sim.setEcho(0, EchoSetting{.delay = 300ms});
    PcPort pc(sim.devicePath(0));
    const SimClock::time_point before = SimClock::now();
    pc.send(probe);
    ASSERT_TRUE(pc.readLines(1));
    const QByteArray echo = buildline(probe, 0);
    EXPECT_EQ(pc.lines()[0].text, echo);
    // The delay ends before the first character of the echo starts, so its 300 ms and the time of
    // its characters add up.
    EXPECT_GE(pc.reads().back().second - before, 300ms + lineTime(echo.size()));
    // The control's answer queues behind the echo, as on a real line.
    EXPECT_TRUE(pc.nextFromPlant());
}

TEST(PlantSim, EchoOnTheWrongLine) {
    PlantSim sim(2);
    sim.setEcho(0, EchoSetting{.viaLine = 1});
    sim.setSilent(1, true);
    PcPort pc0(sim.devicePath(0));
    PcPort pc1(sim.devicePath(1), 2);
    const canmsg20 sent = telegram(zone1, 252, 5, 70, {});
    pc0.send(sent);
    ASSERT_TRUE(pc1.readLines(1));
    EXPECT_EQ(pc1.lines()[0].text, buildline(sent, 0));
    // An absence can only be shown by listening for a while; 100 ms is far longer than the echo's
    // characters take.
    pc0.readUntil([] { return false; }, 100ms);
    EXPECT_TRUE(pc0.lines().isEmpty());
}

TEST(PlantSim, PlaysScriptsAtTheLinesPace) {
    PlantSim sim(1);
    PcPort pc(sim.devicePath(0));
    // Mixes whole lines given as hex with telegrams given by sender, receiver, command and data.
    // Numbers may be decimal or hex: 16 and 0x10 name the same command. The zone stays that of the
    // line unless a step names one, as the fourth telegram does.
    const QByteArray script = "# five telegrams with a pause\n"
                              "line 0\n"
                              "telegram 0 252 16 1 2 3\n"
                              "hex 0B 00 FC 10 04 05 06 99 59 59 05\n"
                              "wait 100\n"
                              "telegram 0 252 0x10 7 8 9 kind=5\n"
                              "telegram 0 252 21 3 0 1 0 zone=3 ext\n"
                              "hex 09 00 FC 3D 3A 99 59 59 05\n";
    const SimClock::time_point before = SimClock::now();
    QString error;
    ASSERT_TRUE(sim.playScript(script, &error)) << error.toStdString();
    ASSERT_TRUE(pc.readLines(5));
    const auto elapsed = pc.reads().back().second - before;

    std::vector<canmsg20> got;
    for (const ReceivedLine& line : pc.lines())
        got.push_back(decodeReceivedLine(line.text, false, zone1, 0));
    EXPECT_EQ(got[0].command, 16);
    EXPECT_EQ(dataOf(got[1]), (std::vector<uint8_t>{4, 5, 6}));
    EXPECT_EQ(dataOf(got[2]), (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(got[3].zone, 3);
    EXPECT_EQ(got[3].flags, canFlagExtended);
    EXPECT_EQ(got[4].command, 61);
    for (const canmsg20& m : got)
        EXPECT_EQ(m.flags & canFlagNotEvaluated, 0);
    // The wait starts when the text before it has left the line, so it comes on top of the time of
    // all characters instead of overlapping with it.
    EXPECT_GE(elapsed, 100ms + lineTime(pc.raw().size()));
}

TEST(PlantSim, LongTextTakesTheLinesTime) {
    PlantSim sim(1);
    PcPort pc(sim.devicePath(0));
    constexpr int count = 960;
    const SimClock::time_point before = SimClock::now();
    sim.sendGarbage(0, count);
    // Garbage carries no CR, so the test counts bytes instead of lines. At 38400 baud the 960
    // characters take 250 ms.
    ASSERT_TRUE(pc.readUntil([&] { return pc.raw().size() >= count; }, patience));
    EXPECT_GE(pc.reads().back().second - before, lineTime(count));
}

// Benchmarks measure from these times how long a line takes from the wire into the log.
TEST(PlantSim, NotesWhenEachLineLeftTheWire) {
    PlantSim sim(1);
    PcPort pc(sim.devicePath(0));
    const SimClock::time_point before = SimClock::now();
    const canmsg20 report = telegram(zone1, 255, 0, 40, {1, 2, 3});
    ASSERT_TRUE(sim.sendTelegram(0, report));
    ASSERT_TRUE(sim.sendTelegram(0, report));
    ASSERT_TRUE(pc.readUntil([&] { return pc.raw().count('\r') == 2; }, patience));
    // Both telegrams are the same, so half of what arrived is the length of one line.
    const qsizetype lineLength = pc.raw().size() / 2;

    const std::vector<SimClock::time_point> ends = sim.lineEndTimes(0);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_GE(ends[0] - before, lineTime(lineLength));
    // A late wake-up of the plant may note the first end late (as late as the second, when one
    // wake-up finds both lines gone), never the second early.
    EXPECT_GE(ends[1] - before, 2 * lineTime(lineLength));
    EXPECT_LE(ends[0], ends[1]);
    // The noted end must not lie after the PC's read, or a delay measured from it would come out
    // negative.
    EXPECT_LE(ends[1], pc.reads().back().second);
}

TEST(PlantSim, RejectsScriptsItCannotPlay) {
    PlantSim sim(1);
    // In turn: a line this plant lacks, a telegram cut short, a wait without a number, an unknown
    // fault, a kind above 255 and an unknown step.
    for (const char* script : {"line 1\n", "telegram 1 2\n", "wait soon\n", "hex 0B fault=odd\n",
                               "telegram 0 252 16 kind=300\n", "jump 3\n"}) {
        QString error;
        EXPECT_FALSE(sim.playScript(script, &error)) << script;
        EXPECT_FALSE(error.isEmpty());
    }
    // A rejected script must leave nothing queued. Because allSent counts scripts too, it would be
    // false if a step had been kept.
    EXPECT_TRUE(sim.allSent());
}

TEST(PlantSim, AnswersTheProbe) {
    PlantSim sim(1);
    PcPort pc(sim.devicePath(0));
    pc.send(probe);
    const std::optional<canmsg20> answer = pc.nextFromPlant();
    ASSERT_TRUE(answer);
    // The answer repeats the probe's command and data, but its addresses are the control's and the
    // PC's, not the probe's 255 and 0 turned round.
    EXPECT_EQ(answer->sender, ccAddress);
    EXPECT_EQ(answer->receiver, pcAddress);
    EXPECT_EQ(answer->command, 61);
    EXPECT_EQ(dataOf(*answer), (std::vector<uint8_t>{58}));
    EXPECT_EQ(answer->flags, 0);
}

TEST(PlantSim, KeepsTransportNumbersAndClockSettings) {
    PlantSim sim(1);
    PcPort pc(sim.devicePath(0));
    pc.send(telegram(zone1, 252, 0, 153, {33, 0, 1, 0}));
    pc.send(telegram(zone1, 252, 0, 169, {0, 0x26, 0x12, 0x16, 0x18, 0x07}));
    // Lines of one port arrive in order, so once the clock setting from the second telegram is
    // there, the first has been handled too.
    ASSERT_TRUE(sim.waitUntil([&] { return !sim.clockSettings().empty(); }, patience));
    // The number is filed under the zone. The 1 in the bytes 0, 1, 0 counts 256.
    EXPECT_EQ(sim.transportNumbers(), (std::map<uint8_t, uint32_t>{{zone1, 256}}));
    EXPECT_EQ(dataOf(sim.clockSettings()[0].msg),
              (std::vector<uint8_t>{0, 0x26, 0x12, 0x16, 0x18, 0x07}));
}

// The gateway's reply to a block of the plant, as it queues it.
canmsg20 gatewayReply(const canmsg20& request, uint8_t code) {
    // The first two data bytes of the block's start come back unchanged and tell the plant which
    // block is meant; the code follows them.
    return telegram(request.zone, pcAddress, request.sender, 208,
                    {request.data[0], request.data[1], code}, canFlagExtended);
}

TEST(PlantSim, SendsABlockAndFollowsTheReplies) {
    // The plant must report either closing reply as it came: 33 when the PC accepts the block, 34
    // when it refuses it.
    for (const uint8_t endCode : {uint8_t{33}, uint8_t{34}}) {
        PlantSim sim(1);
        sim.setEcho(0, EchoSetting{.enabled = false});
        PcPort pc(sim.devicePath(0));
        const QByteArray data = "ABCDEFGHIJKL";
        sim.sendBlock(0, SimBlock{zone1, ccAddress, 97, data});

        const std::optional<canmsg20> start = pc.nextFromPlant();
        ASSERT_TRUE(start);
        EXPECT_EQ(start->command, 200);
        EXPECT_EQ(start->receiver, pcAddress);
        EXPECT_EQ(start->data[2], 16);
        EXPECT_EQ(start->data[3], 97);
        // The length stands in data bytes 4 and 5, high byte first. It counts the content of the
        // whole block, here 12.
        EXPECT_EQ(readBigEndian16(start->data + 4), 12);
        pc.send(gatewayReply(*start, 17));

        QByteArray carried;
        uint16_t sum = 0;
        std::optional<canmsg20> m;
        // Stops at the first telegram that is not block data and leaves it in m for the checks
        // below; m is empty if the plant fell silent.
        while ((m = pc.nextFromPlant()) && m->command == canCommandBlockData) {
            EXPECT_EQ(m->kind, canKindBlockDataToAll);
            EXPECT_EQ(m->receiver, broadcastAddress);
            carried.append(reinterpret_cast<const char*>(m->data), m->length);
        }
        // The end telegram carries the sum of the content bytes in 16 bits. "A" to "L" are 65 to
        // 76, which add up to 846.
        for (const char c : data)
            sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(c));
        EXPECT_EQ(carried, data);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->command, 206);
        EXPECT_EQ(readBigEndian16(m->data), readBigEndian16(start->data));
        EXPECT_EQ(readBigEndian16(m->data + 2), sum);
        pc.send(gatewayReply(*start, endCode));

        ASSERT_TRUE(sim.waitUntil(
            [&] {
                // The outcome may be listed before the block is finished; endReply stays 0 until
                // the PC's closing reply has arrived.
                const auto outcomes = sim.blockOutcomes();
                return !outcomes.empty() && outcomes[0].endReply != 0;
            },
            patience));
        const BlockOutcome outcome = sim.blockOutcomes()[0];
        EXPECT_EQ(outcome.startReply, 17);
        EXPECT_EQ(outcome.endReply, endCode);
        EXPECT_FALSE(outcome.timedOut);
    }
}

TEST(PlantSim, GivesUpABlockWithoutReply) {
    PlantSim sim(1);
    // Shortened so that two timeouts fit well within `patience`. No port is opened here, so no
    // reply can come, and the first block must not hold up the second for good.
    sim.setReplyTimeout(100ms);
    sim.sendBlock(0, SimBlock{zone1, ccAddress, 96, "x"});
    sim.sendBlock(0, SimBlock{zone1, ccAddress, 96, "y"});
    ASSERT_TRUE(sim.waitUntil(
        [&] { return sim.blockOutcomes().size() == 2 && sim.blockOutcomes()[1].timedOut; },
        patience));
    EXPECT_TRUE(sim.blockOutcomes()[0].timedOut);
}

// A scenario sends the central control's transport reports as blocks, and goes on with its next
// step while the block waits for the PC's replies.
TEST(PlantSim, PlaysTheBlocksOfAScript) {
    PlantSim sim(1);
    sim.setEcho(0, EchoSetting{.enabled = false});
    PcPort pc(sim.devicePath(0));
    QString error;
    ASSERT_TRUE(sim.playScript("block 1 0 0x31 414243\n"
                               "telegram 0 255 151 0 0 0 0x12 0x67\n",
                               &error))
        << error.toStdString();
    const std::optional<canmsg20> start = pc.nextFromPlant();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->command, 200);
    EXPECT_EQ(start->sender, ccAddress);
    EXPECT_EQ(start->data[3], 0x31);
    EXPECT_EQ(readBigEndian16(start->data + 4), 3);
    // No reply has been sent at this point, so the telegram shows that the script did not wait for
    // the block to finish.
    const std::optional<canmsg20> next = pc.nextFromPlant();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->command, 151);

    pc.send(gatewayReply(*start, 17));
    // The content follows only now, after the start was accepted with 17.
    const std::optional<canmsg20> data = pc.nextFromPlant();
    ASSERT_TRUE(data);
    EXPECT_EQ(dataOf(*data), (std::vector<uint8_t>{0x41, 0x42, 0x43}));
    // In turn: no data, a digit that is not hex, and a zone that does not fit into a byte.
    for (const char* bad : {"block 1 0 0x31\n", "block 1 0 0x31 4142G3\n", "block 300 0 1 41\n"})
        EXPECT_FALSE(sim.playScript(bad, &error)) << bad;
}

TEST(PlantSim, AnswersADownloadRequestWithItsBlocks) {
    PlantSim sim(1);
    sim.setDownloadBlocks(0, 96, {SimBlock{zone1, ccAddress, 96, QByteArray(20, '\x10')}});
    PcPort pc(sim.devicePath(0));
    // The first data byte names the wanted kind, 96, which must match the kind the blocks were
    // stored under.
    pc.send(telegram(zone1, 252, 255, 153, {96, 255}));
    const std::optional<canmsg20> start = pc.nextFromPlant();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->command, 200);
    EXPECT_EQ(start->data[3], 96);
    EXPECT_EQ(readBigEndian16(start->data + 4), 20);
}

// A block of the PC to station 33 of zone 1, as the send path writes it.
struct PcBlockLines {
    canmsg20 start;
    std::vector<canmsg20> data;
    canmsg20 end;
};

PcBlockLines pcBlock(const QByteArray& content, uint16_t sumOnTheEnd) {
    PcBlockLines b;
    // One byte holds the length and the high byte in the start telegram is fixed at 0, so content
    // may have at most 255 bytes.
    const auto size = static_cast<uint8_t>(content.size());
    // The 1 and 7 identify the block and return in its end telegram; 128 is the kind code, and the
    // last two bytes are the length before any padding.
    b.start = telegram(zone1, 252, 33, 200, {1, 7, 16, 128, 0, size}, canFlagExtended);
    // Each telegram carries up to ten bytes: 21 bytes of content would go out as 10, 10 and 1, the
    // last filled up to 3.
    for (qsizetype from = 0; from < content.size(); from += 10) {
        std::vector<uint8_t> part(content.begin() + from,
                                  content.begin() + std::min(from + 10, content.size()));
        // Short block-data telegrams are padded to three bytes before they are sent.
        part.resize(std::max<size_t>(part.size(), 3));
        b.data.push_back(
            telegram(zone1, 252, 255, 202, part, canFlagExtended, canKindBlockDataToAll));
    }
    b.end =
        telegram(zone1, 252, 33, 206,
                 {1, 7, static_cast<uint8_t>(sumOnTheEnd >> 8), static_cast<uint8_t>(sumOnTheEnd)},
                 canFlagExtended);
    return b;
}

TEST(PlantSim, TakesABlockOfThePc) {
    const QByteArray content = "ANNA\0BERT\0C"; // 11 bytes: the last telegram carries 1 of 3
    uint16_t sum = 0;
    for (const char c : content)
        sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(c));
    struct Case {
        uint8_t startReply;
        uint16_t sumOnTheEnd;
        std::vector<uint8_t> replies;
    };
    // The first reply is the one set for starts, the second judges the end: 33 for a matching sum,
    // 34 for a wrong one. A refused start makes the end refused as well, even though its sum is
    // right.
    for (const Case& c : {Case{17, sum, {17, 33}}, Case{17, uint16_t(sum + 1), {17, 34}},
                          Case{34, sum, {34, 34}}}) {
        PlantSim sim(1);
        sim.setEcho(0, EchoSetting{.enabled = false});
        sim.setBlockStartReply(c.startReply);
        PcPort pc(sim.devicePath(0));
        const PcBlockLines b = pcBlock(content, c.sumOnTheEnd);
        pc.send(b.start);
        // Data and end go out without waiting for the reply to the start, so the plant also has to
        // cope with the rest of a block it has refused.
        for (const canmsg20& m : b.data)
            pc.send(m);
        pc.send(b.end);

        std::vector<uint8_t> replies;
        for (int k = 0; k < 2; ++k) {
            const std::optional<canmsg20> reply = pc.nextFromPlant();
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->command, 208);
            // The reply comes from station 33, to which the block was addressed, not from the
            // central control.
            EXPECT_EQ(reply->sender, 33);
            EXPECT_EQ(reply->receiver, pcAddress);
            EXPECT_EQ(reply->data[1], 7);
            replies.push_back(reply->data[2]);
        }
        EXPECT_EQ(replies, c.replies);
        const std::vector<PcBlock> blocks = sim.pcBlocks();
        // A block refused at its start leaves no record, whereas one with a wrong sum is recorded
        // together with its reply 34.
        if (c.startReply != 17) {
            EXPECT_TRUE(blocks.empty());
            continue;
        }
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].data, content);
        EXPECT_EQ(blocks[0].kindCode, 128);
        EXPECT_EQ(blocks[0].reply, c.replies[1]);
    }
}

// --- faults
// ---------------------------------------------------------------------------------------

const canmsg20 plantTelegram = telegram(zone1, 0, 252, 70, {0xAB, 0xCD, 0xEF});

struct FaultCase {
    const char* name;
    LineFault fault;
    uint8_t flags; // of the telegram as the PC's receive path reads it
    // Turns the undamaged line into the bytes the PC must read for this fault.
    std::function<QByteArray(const QByteArray&)> raw;
};

// Hands the FaultCase to the TEST_P below. The plain TEST cases that share the suite name take no
// parameter.
class LineFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(LineFaults, ReachThePcAsARealLineWouldBringThem) {
    const FaultCase& c = GetParam();
    PlantSim sim(1);
    PcPort pc(sim.devicePath(0));
    const QByteArray line = buildline(plantTelegram, 0);
    ASSERT_TRUE(sim.sendTelegram(0, plantTelegram, c.fault));
    ASSERT_TRUE(sim.sendTelegram(0, probe));
    ASSERT_TRUE(pc.readLines(2));
    // Two complete lines do not prove that nothing follows. Waiting for the plant to finish and
    // reading a little longer lets a surplus byte show in the raw comparison.
    ASSERT_TRUE(sim.waitUntil([&] { return sim.allSent(); }, patience));
    pc.readUntil([] { return false; }, 20ms);

    EXPECT_EQ(pc.raw(), c.raw(line) + buildline(probe, 0));
    const canmsg20 got = decodeReceivedLine(pc.lines()[0].text, false, zone1, 0);
    EXPECT_EQ(got.flags, c.flags);
    // Where no flag is expected the fault must do no harm, so the data has to arrive unchanged as
    // well.
    if (c.flags == 0) {
        EXPECT_EQ(dataOf(got), dataOf(plantTelegram));
    }
    // Whatever the fault did, the next telegram is clean.
    ASSERT_EQ(pc.lines().size(), 2);
    EXPECT_EQ(pc.lines()[1].text, buildline(probe, 0));
}

// A byte outside the hex digits leaves the telegram readable, but a stray "A" looks like content
// and spoils it. A split write does not alter the bytes, so its pause has a test of its own. The
// wrong length replaces the first two characters, which hold the length byte.
INSTANTIATE_TEST_SUITE_P(
    Faults, LineFaults,
    testing::Values(
        FaultCase{"None", LineFault::none, 0, [](const QByteArray& l) { return l; }},
        FaultCase{"SplitWrite", LineFault::splitWrite, 0, [](const QByteArray& l) { return l; }},
        FaultCase{"LfAfterCr", LineFault::lfAfterCr, 0,
                  [](const QByteArray& l) { return l + "\n"; }},
        FaultCase{"LfInLaterWrite", LineFault::lfInLaterWrite, 0,
                  [](const QByteArray& l) { return l + "\n"; }},
        FaultCase{"StrayByte", LineFault::strayByte, 0,
                  [](const QByteArray& l) {
                      // 0x8C is above the range of a signed char, hence the cast.
                      return QByteArray(l).insert(l.size() / 2, static_cast<char>(0x8C));
                  }},
        FaultCase{"StrayChar", LineFault::strayChar, 0x90,
                  [](const QByteArray& l) { return QByteArray(l).insert(l.size() / 2, 'A'); }},
        FaultCase{"LowerCaseHex", LineFault::lowerCaseHex, 0,
                  [](const QByteArray& l) { return l.toLower(); }},
        FaultCase{"WrongLengthByte", LineFault::wrongLengthByte, 0x90,
                  [](const QByteArray& l) { return "0C" + l.mid(2); }}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// When the PC read the byte at `at`.
SimClock::time_point arrivalOf(const PcPort& pc, qsizetype at) {
    qsizetype seen = 0;
    for (const auto& [bytes, time] : pc.reads()) {
        seen += bytes.size();
        // `at` counts from 0. With reads of 5 and 7 bytes, byte 4 belongs to the first read (5 >
        // 4) and byte 5 to the second (12 > 5).
        if (seen > at)
            return time;
    }
    // A byte that did not arrive gives the clock's epoch, which lies before the sending time, so
    // the pause check fails instead of passing by chance.
    return {};
}

// The part after the pause comes no sooner than the line could bring the text before it plus the
// pause.
void expectPauseBefore(const PcPort& pc, qsizetype at, SimClock::time_point sentAt) {
    // Includes the byte at `at` itself: for index 11 that is twelve character times plus the
    // pause.
    EXPECT_GE(arrivalOf(pc, at) - sentAt, lineTime(at + 1) + faultPause);
}

TEST(LineFaults, SplitLineArrivesInTwoPartsWithAPause) {
    PlantSim sim(1);
    PcPort pc(sim.devicePath(0));
    const QByteArray line = buildline(plantTelegram, 0);
    const SimClock::time_point sentAt = SimClock::now();
    sim.sendTelegram(0, plantTelegram, LineFault::splitWrite);
    ASSERT_TRUE(pc.readLines(1));
    // The second part begins with the character at half the line's length, the first one behind
    // the pause.
    expectPauseBefore(pc, line.size() / 2, sentAt);
}

TEST(LineFaults, LateLfArrivesAfterAPause) {
    PlantSim sim(1);
    PcPort pc(sim.devicePath(0));
    const QByteArray line = buildline(plantTelegram, 0);
    const SimClock::time_point sentAt = SimClock::now();
    sim.sendTelegram(0, plantTelegram, LineFault::lfInLaterWrite);
    // The line is complete at its CR, so readLines would return before the LF comes; counting
    // bytes waits for it. Its index is line.size().
    ASSERT_TRUE(pc.readUntil([&] { return pc.raw().size() == line.size() + 1; }, patience));
    expectPauseBefore(pc, line.size(), sentAt);
}

TEST(LineFaults, GarbageWithoutCrReachesThePcAsADamagedLine) {
    PlantSim sim(1);
    PcPort pc(sim.devicePath(0));
    // More characters than the splitter keeps without a CR, so it has to hand them out as a line
    // although none has ended.
    sim.sendGarbage(0, LineSplitter::maxPendingChars + 10);
    ASSERT_TRUE(pc.readLines(1));
    EXPECT_FALSE(pc.raw().contains('\r'));
    const canmsg20 m = decodeReceivedLine(pc.lines()[0].text, false, zone1, 0);
    EXPECT_TRUE(m.flags & canFlagNotEvaluated);
}

TEST(LineFaults, SilentLineStopsAnsweringButStillListens) {
    PlantSim sim(1);
    sim.setSilent(0, true);
    PcPort pc(sim.devicePath(0));
    pc.send(probe);
    // Once the probe is on record the plant has read it, so the quiet that follows is silence and
    // not a line still on its way.
    ASSERT_TRUE(sim.waitUntil([&] { return sim.received().size() == 1; }, patience));
    pc.readUntil([] { return false; }, 300ms);
    EXPECT_TRUE(pc.raw().isEmpty());

    sim.setSilent(0, false);
    pc.send(probe);
    EXPECT_TRUE(pc.nextFromPlant());
}

// --- the program
// ------------------------------------------------------------------------------------

class ProgramOutput {
  public:
    explicit ProgramOutput(QProcess& process) : m_process(process) {}
    // The next line the program prints; empty when none comes in time.
    QByteArray next() {
        // Output can arrive in pieces, so one signal of new data need not bring a whole line. Each
        // piece starts the wait anew.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(static_cast<int>(patience.count())))
                return {};
        }
        return m_process.readLine().trimmed();
    }

  private:
    QProcess& m_process;
};

TEST(PlantSimProgram, PublishesLinesAnswersAndObeysCommands) {
    QTemporaryDir dir;
    const QString lineFile = dir.filePath("lines.txt");
    QProcess process;
    process.start(PLANTSIM_PROGRAM, {"--lines", "2", "--line-file", lineFile, "--zone", "1=5"});
    ASSERT_TRUE(process.waitForStarted());
    ProgramOutput out(process);

    const QByteArray line0 = out.next();
    const QByteArray line1 = out.next();
    ASSERT_TRUE(line0.startsWith("LINE 0 /dev/")) << line0.toStdString();
    ASSERT_TRUE(line1.startsWith("LINE 1 /dev/")) << line1.toStdString();
    EXPECT_EQ(out.next(), "READY");
    // The program writes the line file before it prints READY, so the file is complete by now.
    QFile file(lineFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), line0 + "\n" + line1 + "\n");

    PcPort pc(QString::fromLocal8Bit(line1.mid(7)), 5);
    const canmsg20 probeZone5 = telegram(5, 255, 0, 61, {58});
    pc.send(probeZone5);
    // The program prints the line without its CR, which trimmed() removes from the expected text
    // too.
    EXPECT_EQ(out.next(), "RX 1 " + buildline(probeZone5, 0).trimmed());
    EXPECT_TRUE(pc.nextFromPlant());

    process.write("echo 1 off\n");
    EXPECT_EQ(out.next(), "OK");
    process.write("echo 1 sideways\n");
    // A command it cannot carry out gets an error, and the program goes on to obey the next one.
    EXPECT_TRUE(out.next().startsWith("ERROR "));
    process.write("line 1\n");
    EXPECT_EQ(out.next(), "OK");
    process.write("telegram 0 252 71 6\n");
    EXPECT_EQ(out.next(), "OK");
    const std::optional<canmsg20> sent = pc.nextFromPlant();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->command, 71);
    EXPECT_EQ(sent->zone, 5);

    // quit is not answered with OK, so the end of the process is what the test waits for.
    process.write("quit\n");
    ASSERT_TRUE(process.waitForFinished(static_cast<int>(patience.count())));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(PlantSimProgram, EndsCleanlyOnTerm) {
    QProcess process;
    process.start(PLANTSIM_PROGRAM, {});
    ASSERT_TRUE(process.waitForStarted());
    ProgramOutput out(process);
    // Without options there is one line, so a single LINE row comes before READY. The signal
    // handlers are installed before either is printed, so SIGTERM cannot arrive too early.
    out.next();
    EXPECT_EQ(out.next(), "READY");
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(static_cast<int>(patience.count())));
    // A process killed by the signal itself would count as crashed. A normal exit with code 0
    // shows that the handler ended the command loop and main returned.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

} // namespace
