/*
 * Sends blocks to a device through a send file and plays the device by logging its replies.
 * sendblock() writes the start; each tick() then reads the message log, where code 17 lets the
 * data and the end follow, 33 completes the transfer and 34 refuses it. Both the log and an empty
 * send file have to exist before a block is sent, which SetUp sees to. Time for the reply limit
 * comes from a clock the tests move by hand, except in the last test, where a real timer drives
 * the steps.
 */
#include "shared/plant/blocksender.h"

#include "shared/link/sendfilename.h"
#include "shared/link/sendqueue.h"
#include "shared/link/zvfe.h"
#include "shared/plant/blocktrans.h"
#include "tests/plant/blocklog.h"
#include "tests/support/capturedwarnings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

using namespace blocktest;
using namespace std::chrono_literals;

namespace {

constexpr uint8_t zone = 3;
constexpr uint8_t station = 5;

// The bytes count up from 0xA0, so a swapped or dropped one shows. For 25 bytes they run to 0xB8
// and sum to 25 * 160 + 300 = 4300, or 0x10CC, which puts a different value into each checksum
// byte.
blockrecord userNames(int length) {
    blockrecord block{};
    block.kind = blockKindUserNames;
    block.zone = zone;
    block.address = station;
    block.length = static_cast<uint8_t>(length);
    for (int i = 0; i < length; ++i)
        block.data[i] = static_cast<uint8_t>(0xA0 + i);
    return block;
}

// A telegram as the send file must hold it: the PC's line form, no time, its own offset.
canmsg20 sentTelegram(uint32_t offset, uint8_t receiver, uint8_t command, uint8_t kind,
                      const std::vector<uint8_t>& bytes) {
    canmsg20 m = maketelegram(zone, pcAddress, receiver, command, bytes, kind, canFlagExtended);
    // The position word is the record's place in the send file, so an expected telegram holds for
    // one place only.
    m.position = offset;
    return m;
}

// Comparing raw bytes covers the fields no test names, such as the time and the unused data bytes.
QByteArray bytesOf(const std::vector<canmsg20>& records) {
    return QByteArray(reinterpret_cast<const char*>(records.data()),
                      static_cast<qsizetype>(records.size() * sizeof(canmsg20)));
}

// The start, the three data telegrams and the end of userNames(25) as the first block.
std::vector<canmsg20> wholeBlock25() {
    // Holds only for the sender's first block in an empty send file: the counter 1 stands in the
    // start and the end, and the offsets run from 0 to 128 in steps of 32.
    const blockrecord b = userNames(25);
    std::vector<uint8_t> d1(b.data, b.data + 10), d2(b.data + 10, b.data + 20),
        d3(b.data + 20, b.data + 25);
    const uint16_t sum = byteSum(std::vector<uint8_t>(b.data, b.data + 25));
    return {
        sentTelegram(0, station, 200, canKindNormal, {zone, 1, 16, blockKindUserNames, 0, 25}),
        sentTelegram(32, broadcastAddress, 202, canKindBlockDataToAll, d1),
        sentTelegram(64, broadcastAddress, 202, canKindBlockDataToAll, d2),
        sentTelegram(96, broadcastAddress, 202, canKindBlockDataToAll, d3),
        sentTelegram(128, station, 206, canKindNormal,
                     {zone, 1, static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum)}),
    };
}

class BlockSenderTest : public BlockLogTest {
  protected:
    void SetUp() override {
        BlockLogTest::SetUp();
        // Without a log file for the current hour sendblock() fails at once, so one record is put
        // there before the first block.
        log(maketelegram(1, 0, 255, 71, {2}), at(16, 29));
        sendPath = dir.writeFile("Data/CAN-Data/" + sendFileName(at(0), 0), {});
    }

    // The device's reply to the PC's block `counter`.
    void deviceReplies(uint8_t code, uint8_t counter = 1, uint8_t from = station) {
        // The first reply is stamped 16:30:01, and each later one a second more, so replies follow
        // the start in time and in the file.
        log(maketelegram(zone, from, pcAddress, 208, {zone, counter, code}), at(16, 30, ++second));
    }
    QByteArray sent() const { return fileContent(sendPath); }

    std::chrono::steady_clock::time_point now{};
    // Reads now through the fixture at each call, so adding to now is enough to let the sender's
    // time pass. The fixed clock of the log stamps is not touched by this.
    BlockSender::Clock clock = [this] { return now; };
    SendQueue queue{dir.dataDir()};
    BlockSender sender{queue, dir.dataDir(), clock};
    QString sendPath;
    int second = 0;
};

TEST_F(BlockSenderTest, SendsTheStartAndAfterAcceptanceTheDataAndTheEndWithTheByteSum) {
    ASSERT_TRUE(sender.sendblock(userNames(25)));
    const std::vector<canmsg20> expected = wholeBlock25();
    EXPECT_EQ(sent(), bytesOf({expected[0]}));
    EXPECT_EQ(sender.sendstatus(), BlockSendStatus::Sent);
    EXPECT_TRUE(sender.polling());

    // A tick without a reply in the log must change nothing.
    sender.tick();
    EXPECT_EQ(sent(), bytesOf({expected[0]})) << "nothing more before the device accepts";
    deviceReplies(17);
    sender.tick();
    EXPECT_EQ(sent(), bytesOf(expected));
    EXPECT_EQ(sender.sendstatus(), BlockSendStatus::Sent);

    deviceReplies(33);
    sender.tick();
    EXPECT_EQ(sender.sendstatus(), BlockSendStatus::Complete);
    EXPECT_FALSE(sender.polling());
}

// Both replies are in the log before the first tick, so that one tick has to write the end and
// also take the completion behind the acceptance. With no data bytes the end's sum is 0.
TEST_F(BlockSenderTest, AcceptanceAndCompletionReadInOneTickComplete) {
    ASSERT_TRUE(sender.sendblock(userNames(0)));
    deviceReplies(17);
    deviceReplies(33);
    sender.tick();
    EXPECT_EQ(sender.sendstatus(), BlockSendStatus::Complete);
    const std::vector<canmsg20> file = blocktest::recordsOf(sendPath);
    ASSERT_EQ(file.size(), 2u) << "a block without data is a start and an end";
    EXPECT_EQ(file[1].command, 206);
    EXPECT_EQ(file[1].data[2], 0);
    EXPECT_EQ(file[1].data[3], 0);
}

// Each reply carries the accepting code 17 and is wrong in one respect: counter, sender, receiver
// or command. Were one of them taken, the data and the end would be in the send file.
TEST_F(BlockSenderTest, RepliesOfOtherBlocksAndDevicesArePassedOver) {
    ASSERT_TRUE(sender.sendblock(userNames(5)));
    deviceReplies(17, 2);    // another block counter
    deviceReplies(17, 1, 6); // another device
    log(maketelegram(zone, station, 7, 208, {zone, 1, 17}), at(16, 30, ++second)); // to another
    log(maketelegram(zone, station, pcAddress, 207, {zone, 1, 17}), at(16, 30, ++second));
    sender.tick();
    EXPECT_EQ(blocktest::recordsOf(sendPath).size(), 1u);
    EXPECT_EQ(sender.sendstatus(), BlockSendStatus::Sent);
}

// The limit itself still counts as in time. One millisecond later a tick notices the time-out but
// the status stays Sent, and the tick after that turns it to Failed.
TEST_F(BlockSenderTest, NoReplyWithinTheTimeOutFailsAtTheFollowingTick) {
    const CapturedWarnings warnings("zelva.plant");
    ASSERT_TRUE(sender.sendblock(userNames(5)));
    now += BlockSender::replyTimeout;
    sender.tick();
    EXPECT_EQ(sender.sendstatus(), BlockSendStatus::Sent) << "4.32 s is still in time";
    now += 1ms;
    sender.tick();
    EXPECT_EQ(sender.sendstatus(), BlockSendStatus::Sent);
    EXPECT_TRUE(sender.polling());
    sender.tick();
    EXPECT_EQ(sender.sendstatus(), BlockSendStatus::Failed);
    EXPECT_FALSE(sender.polling());
    EXPECT_EQ(warnings.messages().size(), 1);
}

TEST_F(BlockSenderTest, CompletionFiveSecondsAfterTheStartComesTooLate) {
    ASSERT_TRUE(sender.sendblock(userNames(5)));
    deviceReplies(17);
    sender.tick();
    // 86 ticks make 4.30 s, and the 87th at 4.35 s is the first past the limit of 4.32 s. The
    // transfer is thus over before the reply is logged at 5 s.
    for (int t = 1; t <= 100; ++t) { // the timer's ticks up to 5 seconds
        now += 50ms;
        sender.tick();
    }
    deviceReplies(33);
    sender.tick();
    EXPECT_EQ(sender.sendstatus(), BlockSendStatus::Failed);
}

TEST_F(BlockSenderTest, RefusalFailsTheTransfer) {
    const struct {
        const char* what;
        std::vector<uint8_t> codes;
        // Telegrams this transfer adds to the send file: the start alone, or the start, three data
        // telegrams and the end.
        size_t telegrams;
    } cases[] = {{"start refused", {34}, 1}, {"block refused", {17, 34}, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A failed block uses up its counter too, so the second case must reply to block 2. The
        // send file also keeps the first case's start, which is why the records are counted from
        // before.
        const uint8_t counter = sender.blockcounter() + 1;
        const size_t before = blocktest::recordsOf(sendPath).size();
        ASSERT_TRUE(sender.sendblock(userNames(25)));
        for (const uint8_t code : c.codes)
            deviceReplies(code, counter);
        // The first tick reads the refusal and still shows Sent; the failure appears with the next
        // one, as after a time-out.
        sender.tick();
        EXPECT_EQ(sender.sendstatus(), BlockSendStatus::Sent);
        sender.tick();
        EXPECT_EQ(sender.sendstatus(), BlockSendStatus::Failed);
        EXPECT_EQ(blocktest::recordsOf(sendPath).size() - before, c.telegrams);
    }
}

TEST_F(BlockSenderTest, SecondBlockWhileOneIsUnderWayIsRefusedAndTheFirstGoesOn) {
    ASSERT_TRUE(sender.sendblock(userNames(25)));
    // The refused call takes no counter and writes nothing, so the file below still matches the
    // first block byte for byte.
    EXPECT_FALSE(sender.sendblock(userNames(3)));
    EXPECT_EQ(sender.blockcounter(), 1);
    deviceReplies(17);
    sender.tick();
    EXPECT_EQ(sent(), bytesOf(wholeBlock25()));
    deviceReplies(33);
    sender.tick();
    EXPECT_EQ(sender.sendstatus(), BlockSendStatus::Complete);

    ASSERT_TRUE(sender.sendblock(userNames(3)));
    EXPECT_EQ(sender.blockcounter(), 2);
    EXPECT_EQ(blocktest::recordsOf(sendPath).back().data[1], 2) << "the next block carries 2";
}

TEST_F(BlockSenderTest, UnreadableLogFailsAtOnceAndSendsNothing) {
    QFile::remove(logPath(at(16)));
    const CapturedWarnings warnings("zelva.plant");
    // True here means the block was taken on, not that it was sent. The failure is told by the
    // status, while false is the answer to a second block during a transfer.
    EXPECT_TRUE(sender.sendblock(userNames(5)));
    EXPECT_EQ(sender.sendstatus(), BlockSendStatus::Failed);
    EXPECT_FALSE(sender.polling());
    EXPECT_TRUE(sent().isEmpty());
}

// A start that could not be written must not reach the device later with someone else's flush.
TEST_F(BlockSenderTest, StartThatCannotBeWrittenFailsAndIsNotLeftQueued) {
    QFile::remove(sendPath);
    const CapturedWarnings warnings("zelva.plant");
    EXPECT_TRUE(sender.sendblock(userNames(5)));
    EXPECT_EQ(sender.sendstatus(), BlockSendStatus::Failed);
    EXPECT_EQ(queue.queued(), 0);
    sendPath = dir.writeFile("Data/CAN-Data/" + sendFileName(at(0), 1), {});
    ASSERT_TRUE(sender.sendblock(userNames(5)));
    const std::vector<canmsg20> file = blocktest::recordsOf(sendPath);
    // A start left over from the failed attempt would be a second record here. The one record
    // carries counter 2, because the failed attempt used up 1.
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0].data[1], 2);
}

// The block transfer object of a program: its SendPoller timer drives the steps on the thread
// the object lives on, and stops when the transfer is over.
TEST_F(BlockSenderTest, SendPollerTimerDrivesTheTransferToItsEnd) {
    // QCoreApplication keeps referring to argc and argv, so they must live at least as long as it
    // does.
    static int argc = 1;
    static char name[] = "plant_tests";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TZVFE link;
    ASSERT_TRUE(link.init(dir.dataDir(), LinkMode::Viewer));
    TBlockTrans blocks(link);
    ASSERT_TRUE(blocks.sendblock(userNames(25)));
    EXPECT_TRUE(blocks.sendpolling());
    // Both replies are logged before events are processed, so the timer finds them without a
    // second thread playing the device.
    deviceReplies(17);
    deviceReplies(33);
    // Ends the loop after five seconds, so a transfer that never finishes fails the test instead
    // of hanging it.
    const QDeadlineTimer deadline(5000);
    while (blocks.sendpolling() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_FALSE(blocks.sendpolling());
    EXPECT_EQ(blocks.sendstatus(), BlockSendStatus::Complete);
    EXPECT_EQ(sent(), bytesOf(wholeBlock25()));
}

} // namespace
