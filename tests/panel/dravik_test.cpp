/*
 * A reader's replies are tested first as plain bytes, then as the bottle data looked up for them,
 * and last through the whole poll cycle over a pseudo-terminal. In the cycle a tick sends a
 * six-byte request, the answer is gathered in a receive buffer and logged, and the parsed reply
 * drives the display, the sound and the timer interval. The timer is a fake that does not fire, so
 * tests call the tick themselves. Answers arrive only while the event loop runs, which is why each
 * one is awaited before the next tick.
 */
#include "apps/panel/dravikbottle.h"
#include "apps/panel/dravikpoll.h"
#include "apps/panel/dravikpolltimer.h"
#include "apps/panel/dravikreply.h"
#include "apps/panel/paneloptions.h"
#include "shared/plant/exchangefiles.h"
#include "shared/serial/zcomm.h"
#include "tests/panel/dravikframes.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/ptypair.h"
#include "tests/support/testdatadir.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

using namespace std::chrono_literals;
using dravik::ReplyKind;

namespace {

// Bytes go in one at a time, as the buffer's own limit must apply to long input too.
dravik::ReceiveBuffer received(const QByteArray& bytes) {
    dravik::ReceiveBuffer buffer;
    for (const char b : bytes)
        buffer.append(static_cast<uint8_t>(b));
    return buffer;
}

// Byte 0 is left out of the check, and the same holds for the replies below.
TEST(DravikReply, PollRequestClosesWithTheXorOfItsBytesOneToThree) {
    const auto& r = dravik::pollRequest;
    EXPECT_EQ(r[4], r[1] ^ r[2] ^ r[3]);
    EXPECT_EQ(r[5], 0x0D);
}

TEST(DravikReply, ParsesEachKindOfReply) {
    QByteArray badCheck = dravikframes::label(0x01A3, 32);
    // Flipping one bit of the last byte breaks the check and leaves the rest of the reply intact.
    badCheck.back() = static_cast<char>(badCheck.back() ^ 0x01);
    // The frame helper adds a check byte, so 40 bytes become 41 and 41 become 42. These sit on
    // either side of the limit: 41 bytes are still a complete reply of an unlisted form, 42 are
    // too long whatever their check says.
    const QByteArray forty1 = dravikframes::frame(QByteArray(40, '\x07'));
    const QByteArray forty2 = dravikframes::frame(QByteArray(41, '\x07'));
    struct Case {
        const char* name;
        QByteArray bytes;
        dravik::Reply expected;
    } cases[] = {
        {"no-read", QByteArray::fromHex("00010302"), {ReplyKind::NoRead}},
        {"no-read led by another byte, which the check leaves out",
         dravikframes::frame({0x7F, 0x01, 0x03}),
         {ReplyKind::NoRead}},
        {"bottle, state 32", dravikframes::label(0x01A3, 32), {ReplyKind::Bottle, 0x01A3}},
        {"bottle, state 1", dravikframes::label(0xBEEF, 1), {ReplyKind::Bottle, 0xBEEF}},
        {"label, state 2", dravikframes::label(0x01A3, 2), {ReplyKind::Id, 0x01A3}},
        {"12 bytes of another command", dravikframes::label(0x01A3, 32, 7), {ReplyKind::Frame}},
        {"bad checksum", badCheck, {ReplyKind::Invalid}},
        {"no-read with a bad checksum", QByteArray::fromHex("00010303"), {ReplyKind::Invalid}},
        {"short: 3 bytes even with a matching XOR",
         QByteArray::fromHex("000505"),
         {ReplyKind::Invalid}},
        {"nothing", QByteArray(), {ReplyKind::Invalid}},
        {"half a bottle reply", dravikframes::label(0x01A3, 32).left(6), {ReplyKind::Invalid}},
        {"4 bytes that are no no-read",
         dravikframes::frame({0x00, 0x02, 0x03}),
         {ReplyKind::Other}},
        {"41 bytes, valid", forty1, {ReplyKind::Other}},
        {"overlong: 42 bytes, valid", forty2, {ReplyKind::TooLong}},
        {"overlong: a bottle reply after 30 bytes of noise",
         QByteArray(30, '\x55') + dravikframes::label(0x01A3, 32),
         {ReplyKind::TooLong}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison covers the bottle number as well as the kind. A no-read shows the check
        // at work: 01 xor 03 gives 02, its last byte.
        EXPECT_EQ(dravik::parsereply(received(c.bytes)), c.expected);
    }
}

// The capacity is one more than the longest reply accepted, so a full buffer is itself the sign of
// an overlong reply. Further bytes are dropped and the count stays at 42.
TEST(DravikReply, BufferKeepsFortyTwoBytesAndSaturates) {
    const dravik::ReceiveBuffer buffer = received(QByteArray(300, '\x01'));
    EXPECT_EQ(buffer.count(), dravik::ReceiveBuffer::capacity);
    EXPECT_EQ(buffer.bytes().size(), 42u);
    EXPECT_TRUE(buffer.tooLong());

    // Clearing must also lift the overlong state, or no later reply could be parsed.
    dravik::ReceiveBuffer cleared = buffer;
    cleared.clear();
    EXPECT_EQ(cleared.count(), 0);
    EXPECT_FALSE(cleared.tooLong());
    for (const char b : dravikframes::noRead())
        cleared.append(static_cast<uint8_t>(b));
    EXPECT_EQ(dravik::parsereply(cleared).kind, ReplyKind::NoRead);
}

TEST(DravikBottle, LooksUpTheBottleListOrShowsDashes) {
    TestDataDir dir;
    exchangefiles::BottleRecord record;
    record.mixerId = QStringLiteral("M7");
    record.sampledAt = QStringLiteral("18.12.2026 03:40:00");
    for (int k = 0; k < exchangefiles::batchKeyCount; ++k)
        record.values[k] = QStringLiteral("v%1").arg(k);
    // This value is written empty and must come back empty, not as dashes.
    record.values[6] = QString();
    QString error;
    ASSERT_TRUE(exchangefiles::writeBottle(exchangefiles::bottleListPath(dir.dataDir()), 0x01A3,
                                           record, &error))
        << error.toStdString();
    const QString unreadable = dir.root() + QStringLiteral("unreadable/");
    // A folder takes the place of the list file, so the list exists but cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(unreadable + QStringLiteral("dravik_TBH_List.zvw")));

    // Written by hand: a key with an empty value, the other keys left out.
    const QString handmade = dir.root() + QStringLiteral("handmade/");
    dir.writeFile(QStringLiteral("handmade/dravik_TBH_List.zvw"),
                  "[bottle0C0D]\r\nMISCHER_ID=M8\r\nCHAR_ID=\r\nPROD_NAME= \r\n");

    // A value written empty shows empty: "---" stands for a key the list does not hold.
    const dravik::BottleFields full = {
        "01A3", "M7", "v0", "v1", "v2", "v3", "v4", "v5", "", "v7", "18.12.2026 03:40:00"};
    // CHAR_ID fills field 2 and PROD_NAME field 8. The empty value stays empty and the single
    // blank is kept, while keys absent from the section show dashes.
    const dravik::BottleFields partial = {"0C0D", "M8",  "",  "---", "---", "---",
                                          "---",  "---", " ", "---", "---"};
    dravik::BottleFields dashes;
    dashes.fill(QStringLiteral("---"));
    // The bottle number comes from the reply, not from the list, so it is shown even when nothing
    // is found.
    dashes[0] = QStringLiteral("0BAD");
    struct Case {
        const char* name;
        QString dbdir;
        uint16_t bottle;
        dravik::BottleFields fields;
        // An absent list or bottle is a normal result with dashes. Only a failed read sets this
        // flag, and an error text comes with it and in no other case.
        bool readFailed;
    } cases[] = {
        {"listed bottle", dir.dataDir(), 0x01A3, full, false},
        {"bottle not in the list", dir.dataDir(), 0x0BAD, dashes, false},
        {"keys left out of the section", handmade, 0x0C0D, partial, false},
        {"no list", dir.root(), 0x0BAD, dashes, false},
        {"list cannot be read", unreadable, 0x0BAD, dashes, true},
        {"no data folder chosen", QStringLiteral("none"), 0x0BAD, dashes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const dravik::BottleLookup lookup = dravik::lookupbottle(c.dbdir, c.bottle);
        EXPECT_EQ(lookup.fields, c.fields);
        EXPECT_EQ(lookup.readFailed, c.readFailed);
        EXPECT_EQ(lookup.error.isEmpty(), !c.readFailed);
    }
}

// Keeps what it is told and never fires. Tests can thus check the interval and the running state
// without waiting for real seconds.
class FakeTimer : public DravikPollTimer {
  public:
    void setInterval(std::chrono::milliseconds interval) override { m_interval = interval; }
    std::chrono::milliseconds interval() const override { return m_interval; }
    void start() override { m_active = true; }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

  private:
    std::chrono::milliseconds m_interval{0};
    bool m_active = false;
};

// Records what the module asks of its window. The log is kept twice because clearing empties the
// visible lines, while waiting for an answer needs every line that was ever added.
class RecordingDisplay : public DravikDisplay {
  public:
    void addline(const QString& line) override {
        lines.append(line);
        history.append(line);
    }
    void clearlog() override {
        lines.clear();
        ++clears;
    }
    void showmodule() override {
        visible = true;
        ++shows;
    }
    void hidemodule() override { visible = false; }
    void showbottle(const dravik::BottleFields& f) override { bottles.push_back(f); }

    QStringList lines;
    QStringList history; // every line, also those cleared since
    int clears = 0;
    int shows = 0;
    bool visible = false;
    std::vector<dravik::BottleFields> bottles;
};

// Cannot play anything unless a test says so, which makes the beep the default outcome.
class FakeSound : public DravikSound {
  public:
    bool play(const QString& path) override {
        played.append(path);
        return playable;
    }
    void beep() override { ++beeps; }

    bool playable = false;
    QStringList played;
    int beeps = 0;
};

// The module's poll cycle against a fake reader at the far end of a pseudo-terminal, known to
// the settings as COM7.
class DravikPollTest : public ::testing::Test {
  protected:
    // The application object keeps using argc and argv for its whole life, so they are static like
    // the object itself. The check for an existing instance matters because only one may exist in
    // a process.
    static void SetUpTestSuite() {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "panel_dravik_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }

    // The settings file must be in place before a test starts the module, since it maps COM7 to
    // the path of the pseudo-terminal. The data folder given here is where bottles are looked up.
    void SetUp() override {
        dir.writeFile(QStringLiteral("Public/Velmora/Zelva2x/ZV2X.ini"),
                      "[ComPorts]\r\nCOM7=" + pty.path() + "\r\n");
        options.dirs.localdir = dir.localDir();
        options.dirs.dbdir = dir.dataDir();
        options.dirs.progdir = dir.root();
        options.modulport = 7;
    }

    // Runs the event loop until done holds; the bound only keeps a failing test from hanging.
    static bool processUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // The loop has to process events and not merely sleep, because the module takes its bytes
        // from within the event loop.
        while (!done() && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    // One tick, and the reader takes the poll off the line.
    void tickAndTakePoll() {
        poll.Timer1Timer();
        // Reading the request also removes it from the line, so that the next read sees the next
        // poll. A failed assertion here leaves this helper but not the calling test.
        ASSERT_EQ(pty.receive(6), dravikframes::request());
    }

    // The reader answers; the module has taken every byte once the log shows the last one.
    void answer(const QByteArray& bytes) {
        const QString last = QStringLiteral("%1 ")
                                 .arg(static_cast<uint8_t>(bytes.back()), 2, 16, QLatin1Char('0'))
                                 .toUpper();
        // The search starts behind the lines already logged, so an equal byte from an earlier
        // answer does not count. It uses the history because the visible log may be cleared while
        // the answer comes in.
        const qsizetype before = display.history.size();
        ASSERT_TRUE(pty.send(bytes));
        ASSERT_TRUE(processUntil([&] {
            for (qsizetype i = before; i < display.history.size(); ++i)
                if (display.history[i].endsWith(last))
                    return true;
            return false;
        }));
    }

    TestDataDir dir;
    PtyPair pty;
    PanelOptions options;
    TZComm comm;
    FakeTimer timer;
    RecordingDisplay display;
    FakeSound sound;
    // Declared last because it is built from the four members above; it is also destroyed first,
    // while they still exist.
    DravikPoll poll{comm, timer, display, sound};
};

TEST_F(DravikPollTest, StartsOnlyWithAPortAndSetsUpTheReaderLine) {
    // Port 0 means that no reader is set up, and the timer must then stay off.
    options.modulport = 0;
    poll.startmodul(options);
    EXPECT_FALSE(timer.isActive());

    options.modulport = 7;
    poll.startmodul(options);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 1000ms);
    const CommProperties& line = comm.properties();
    // The number 7 has been turned into the path from the settings file.
    EXPECT_EQ(line.Port, pty.path());
    EXPECT_FALSE(line.EnableParity);
    EXPECT_FALSE(line.XInputFlowCtl);
    EXPECT_FALSE(line.XOuputFlowCtl);
    EXPECT_EQ(line.BaudRate, 9600);
    EXPECT_EQ(line.ErrorChar, '~');
}

TEST_F(DravikPollTest, AnswersPollsOfAFakeReader) {
    exchangefiles::BottleRecord record;
    record.mixerId = QStringLiteral("Mischer 2");
    record.sampledAt = QStringLiteral("18.12.2026 03:40:00");
    for (int k = 0; k < exchangefiles::batchKeyCount; ++k)
        record.values[k] = QStringLiteral("value %1").arg(k);
    QString error;
    ASSERT_TRUE(exchangefiles::writeBottle(exchangefiles::bottleListPath(dir.dataDir()), 0x01A3,
                                           record, &error));
    poll.startmodul(options);

    tickAndTakePoll();
    EXPECT_EQ(comm.Connected(), 1);
    answer(dravikframes::noRead());
    EXPECT_EQ(display.lines, QStringList({"00 01 03 02 ", "noread!"}));
    EXPECT_FALSE(display.visible);
    EXPECT_TRUE(display.bottles.empty());

    // The label comes in two pieces; only the whole reply counts.
    tickAndTakePoll();
    const QByteArray label = dravikframes::label(0x01A3, 32);
    // Five of the twelve bytes parse as an invalid reply, which must stay in the buffer so that
    // the other seven can complete it.
    answer(label.left(5));
    EXPECT_TRUE(display.bottles.empty());
    answer(label.mid(5));
    ASSERT_EQ(display.bottles.size(), 1u);
    const dravik::BottleFields expected = {"01A3",
                                           "Mischer 2",
                                           "value 0",
                                           "value 1",
                                           "value 2",
                                           "value 3",
                                           "value 4",
                                           "value 5",
                                           "value 6",
                                           "value 7",
                                           "18.12.2026 03:40:00"};
    EXPECT_EQ(display.bottles[0], expected);
    EXPECT_TRUE(display.visible);
    EXPECT_EQ(sound.played, QStringList{dir.root() + "sound.wav"});
    EXPECT_EQ(sound.beeps, 1) << "a sound that cannot be played is the beep";
    // After a bottle the next poll waits three seconds; the label in state 2 below brings the
    // interval back to one.
    EXPECT_EQ(timer.interval(), 3000ms);

    tickAndTakePoll();
    answer(dravikframes::label(0x01A3, 2));
    EXPECT_TRUE(display.lines.contains("ID = 01A3"));
    EXPECT_EQ(display.bottles.size(), 1u) << "a label in another state is not looked up";
    // A label that is not looked up leaves the window open. The no-read that follows closes it.
    EXPECT_TRUE(display.visible);
    EXPECT_EQ(timer.interval(), 1000ms);

    tickAndTakePoll();
    answer(dravikframes::noRead());
    EXPECT_FALSE(display.visible);
    // A tick counts a miss when no answer has come since the tick before. The first tick has none
    // before it, so four ticks leave the count at 1 although each poll was answered.
    EXPECT_EQ(poll.misses(), 1u) << "only the first poll went unanswered";
    EXPECT_EQ(poll.rejected(), 0u);
    EXPECT_EQ(poll.unsent(), 0u);
}

TEST_F(DravikPollTest, PlaysTheSoundWithoutBeepWhenItCan) {
    sound.playable = true;
    poll.startmodul(options);
    tickAndTakePoll();
    // State 1 counts as a bottle just as state 32 does.
    answer(dravikframes::label(0x0042, 1));
    EXPECT_EQ(sound.played.size(), 1);
    EXPECT_EQ(sound.beeps, 0);

    // A notice that finds nothing left to read does not take the same label twice.
    poll.ZComm1DataAvailable();
    EXPECT_EQ(sound.played.size(), 1);
    EXPECT_EQ(display.bottles.size(), 1u);
}

// A failed lookup must not hide the bottle: the window gets its number with dashes, the log gets a
// line, and one warning is written.
TEST_F(DravikPollTest, ShowsDashesWhenTheListCannotBeRead) {
    options.dirs.dbdir = QStringLiteral("none");
    poll.startmodul(options);
    CapturedWarnings warnings("zelva.panel");
    tickAndTakePoll();
    answer(dravikframes::label(0x01A3, 32));
    EXPECT_TRUE(display.lines.contains("dravik_read failed!"));
    ASSERT_EQ(display.bottles.size(), 1u);
    EXPECT_EQ(display.bottles[0][0], "01A3");
    EXPECT_EQ(display.bottles[0][1], "---");
    EXPECT_EQ(warnings.messages().size(), 1);
}

TEST_F(DravikPollTest, LogsNineBytesOnTheFirstLineThenOneALine) {
    poll.startmodul(options);
    tickAndTakePoll();
    const QByteArray label = dravikframes::label(0x01A3, 2);
    ASSERT_TRUE(pty.send(label));
    // The wait is for the line that follows the bytes, since the comparison needs the complete
    // log.
    ASSERT_TRUE(processUntil([&] { return display.lines.contains("ID = 01A3"); }));
    // The bottle number travels low byte first: A3 01 is 01A3. Nine of the twelve bytes share the
    // first line, the last three get one each, and a blank line comes before the result.
    EXPECT_EQ(display.lines,
              QStringList({"00 0B 0D A3 01 00 00 00 00 ", "00 ", "02 ",
                           label.right(1).toHex().toUpper() + " ", "", "ID = 01A3"}));
}

TEST_F(DravikPollTest, IgnoresAnOverlongReplyAndCountsIt) {
    poll.startmodul(options);
    CapturedWarnings warnings("zelva.panel");
    tickAndTakePoll();
    // A valid label after noise: together more than a reply can be.
    answer(QByteArray(300, '\x55') + dravikframes::label(0x01A3, 32));
    EXPECT_TRUE(display.bottles.empty());
    EXPECT_FALSE(display.visible);
    // The label at the end is valid, but the 300 bytes of noise have filled the buffer long before
    // it.
    EXPECT_EQ(poll.buffer().count(), dravik::ReceiveBuffer::capacity);
    EXPECT_TRUE(poll.buffer().tooLong());

    tickAndTakePoll();
    // By the next tick the overlong reply is counted as rejected and the buffer is empty again.
    // Without that emptying the full buffer would make every later reply too long.
    EXPECT_EQ(poll.rejected(), 1u);
    EXPECT_EQ(poll.buffer().count(), 0);
    answer(dravikframes::label(0x01A3, 32));
    EXPECT_EQ(display.bottles.size(), 1u) << "the next poll starts with an empty buffer";
    EXPECT_EQ(warnings.messages().size(), 1);
}

TEST_F(DravikPollTest, ClearsTheLogAfterFiveHundredLines) {
    poll.startmodul(options);
    tickAndTakePoll();
    // No tick comes between the bursts. With nine bytes on the first line and one on each after
    // it, 300 bytes give about 290 lines, so the second burst passes 500 and the third is a
    // reserve.
    for (int i = 0; i < 3 && display.clears == 0; ++i)
        answer(QByteArray(300, '\x55'));
    EXPECT_EQ(display.clears, 1);
    ASSERT_FALSE(display.lines.isEmpty());
    EXPECT_LE(display.lines.size(), DravikPoll::maxLogLines);
    EXPECT_TRUE(display.lines.contains("Fenster gelöscht nach 500 Zeilen!"));
}

// A no-read fits on one line and adds a second for its result, so 260 polls give 520 lines. The
// limit must therefore hold across many short replies, not just within a long one.
TEST_F(DravikPollTest, ShortRepliesAloneKeepTheLogBounded) {
    poll.startmodul(options);
    for (int i = 0; i < 260; ++i) {
        tickAndTakePoll();
        answer(dravikframes::noRead());
    }
    EXPECT_EQ(display.clears, 1);
    // 520 lines: the 501st cleared the log, which holds the notice and the 19 lines after it.
    ASSERT_EQ(display.lines.size(), 20);
    EXPECT_EQ(display.lines.front(), "Fenster gelöscht nach 500 Zeilen!");
}

TEST_F(DravikPollTest, ClosesThePortAfterThirtyOneUnansweredPollsAndReopens) {
    poll.startmodul(options);
    CapturedWarnings warnings("zelva.panel");
    for (int i = 1; i <= 30; ++i) {
        SCOPED_TRACE(i);
        tickAndTakePoll();
        EXPECT_EQ(comm.Connected(), 1);
    }
    // Thirty ticks without an answer leave the port open; the next one brings the count to 31 and
    // closes it. That tick also sets the count back to 0, so the reopened port gets its full
    // allowance again.
    EXPECT_EQ(poll.misses(), 30u);
    poll.Timer1Timer();
    EXPECT_EQ(comm.Connected(), 0);
    EXPECT_EQ(poll.misses(), 0u);
    EXPECT_TRUE(pty.receive(6, 200ms).isEmpty()) << "the closing tick sends no poll";
    EXPECT_EQ(warnings.messages().size(), 1);

    // The timer was not stopped, so the following tick opens the port and polls at once.
    tickAndTakePoll();
    EXPECT_EQ(comm.Connected(), 1);
    EXPECT_TRUE(timer.isActive());
}

// Ticks 1 to 10 count ten misses, tick 11 none because of the answer, and ticks 12 to 32 another
// 21, which makes 31. If an answer reset the count, the port would stay open until tick 42 and the
// bound of 40 would end the test.
TEST_F(DravikPollTest, AnswersDoNotResetTheMissCount) {
    poll.startmodul(options);
    int ticks = 0;
    for (;;) {
        ++ticks;
        ASSERT_LT(ticks, 40);
        poll.Timer1Timer();
        if (!comm.Connected())
            break;
        ASSERT_EQ(pty.receive(6), dravikframes::request());
        if (ticks == 10)
            answer(dravikframes::noRead());
    }
    EXPECT_EQ(ticks, 32) << "31 polls unanswered, one answered";
}

TEST_F(DravikPollTest, TriesAPortThatCannotBeOpenedAtEveryTick) {
    // This replaces the settings from SetUp and must come before the start. The path leads to a
    // name that does not exist in the test folder.
    dir.writeFile(QStringLiteral("Public/Velmora/Zelva2x/ZV2X.ini"),
                  "[ComPorts]\r\nCOM7=" + dir.root().toUtf8() + "missing\r\n");
    // Capturing begins before the start, so a warning from there would be counted too.
    CapturedWarnings warnings("zelva.panel");
    poll.startmodul(options);
    for (int i = 0; i < 3; ++i)
        poll.Timer1Timer();
    EXPECT_EQ(comm.Connected(), 0);
    // Polling goes on while the port cannot be opened, so a reader connected later can be picked
    // up without a restart.
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(poll.misses(), 0u) << "a port that is not open counts no miss";
    EXPECT_EQ(warnings.messages().size(), 1) << "one warning per outage";
}

TEST_F(DravikPollTest, CloseStopsThePollsAndThePort) {
    poll.startmodul(options);
    tickAndTakePoll();
    // The port is open at this point because a poll has just gone out, so both the timer and the
    // port have something to stop.
    poll.FormCloseQuery();
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(comm.Connected(), 0);
}

} // namespace
