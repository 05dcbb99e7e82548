/*
 * Plays block transfers against TBlockTrans and compares the telegrams it sends back byte for
 * byte. A start, data and an end built by the helpers go into checkmessage, whose result tells
 * whether the command was handled; the replies collect in a log in the order they were sent. A
 * start that opens a block is answered with code 17, an end with 33 when the block is complete and
 * correct and with 34 otherwise. Each test builds its own objects, so an open block lives no
 * longer than one test.
 */
#include "apps/gateway/blocktrans.h"
#include "apps/gateway/gatewaytelegrams.h"
#include "apps/gateway/lineformat.h"
#include "shared/link/transportaccess.h"
#include "shared/model/deviceid.h"
#include "tests/gateway/sentlog.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

constexpr uint8_t blockZone = 3;
// The line the block arrives on stands for another zone than the block's own.
constexpr uint8_t portZone = 7;
constexpr uint16_t blockNumber = 0x0105;

// The gateway as the receive path sees it: an empty history, no setTAN, no setclock.
struct Gateway {
    TestDataDir dir;
    SentLog log;
    // tans, clock and blocks are built on log.sender, and members are constructed in the order
    // they are declared, so log must stay above them and blocks below tans and clock.
    TTANManager tans{log.sender};
    GatewayClock clock{log.sender, GatewayClock::MonoTime{}};
    TBlockTrans blocks{log.sender, tans, clock};

    explicit Gateway(const properties& settings = {}) {
        const RepZoneLookup repzone = [](uint8_t z) { return z == 2 ? uint8_t{3} : z; };
        TransportAccess history(zvdirectorys{QString(), dir.localDir(), dir.dataDir()}, false);
        tans.loadtans(settings, history, repzone);
        blocks.loadsettings(settings, repzone);
    }

    bool offer(canmsg20 m, uint8_t port = portZone) { return blocks.checkmessage(m, port); }
};

// Both 16-bit values go high byte first: expected 300 becomes 1 and 44 in the last two bytes.
canmsg20 blockStart(uint16_t expected, uint8_t sender = ccAddress,
                    uint8_t toAll = blocktransfer::startToAll) {
    return maketelegram(blockZone, sender, pcAddress, blocktransfer::commandStart,
                        {blockNumber >> 8, blockNumber & 0xFF, toAll, 49,
                         static_cast<uint8_t>(expected >> 8), static_cast<uint8_t>(expected)},
                        canKindNormal, canFlagExtended);
}

// Data to all devices: no zone of its own, it arrives with the port zone.
canmsg20 blockData(const std::vector<uint8_t>& bytes, uint8_t sender = ccAddress) {
    canmsg20 m = maketelegram(portZone, sender, broadcastAddress, canCommandBlockData, bytes,
                              canKindBlockDataToAll, canFlagExtended);
    return m;
}

// The sum follows the number, also high byte first: 78 for the bytes 1 to 12 becomes 0 and 78.
canmsg20 blockEnd(uint16_t sum, uint16_t number = blockNumber, uint8_t sender = ccAddress) {
    return maketelegram(blockZone, sender, pcAddress, blocktransfer::commandEnd,
                        {static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number),
                         static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum)},
                        canKindNormal, canFlagExtended);
}

// The reply goes back to the sender of the telegram it answers.
std::array<uint8_t, sizeof(canmsg20)> reply(uint8_t code, uint16_t number = blockNumber,
                                            uint8_t to = ccAddress) {
    return expectedBytes({blockZone, pcAddress, to, 208, 3, 5, 0, 0, 0, 1},
                         {static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number), code});
}

uint16_t sumOf(const std::vector<uint8_t>& bytes) {
    // The sum is built as int and cut to 16 bits, so it would wrap at 65536. The longest block
    // here, 300 bytes, comes to 33630 and still fits.
    return static_cast<uint16_t>(std::accumulate(bytes.begin(), bytes.end(), 0));
}

std::vector<uint8_t> bytesFrom(int first, int count) {
    std::vector<uint8_t> bytes(count);
    // The counter is a uint8_t and goes from 255 back to 0, so bytesFrom(1, 300) yields 1 to 255,
    // then 0, then 1 to 44.
    std::iota(bytes.begin(), bytes.end(), static_cast<uint8_t>(first));
    return bytes;
}

// Sends the data in telegrams of ten bytes and returns the records as they would be logged.
std::vector<canmsg20> sendData(Gateway& g, const std::vector<uint8_t>& bytes,
                               uint8_t sender = ccAddress) {
    std::vector<canmsg20> logged;
    for (size_t from = 0; from < bytes.size(); from += 10) {
        // Twelve bytes make two telegrams, of ten and of two. checkmessage gets this variable
        // itself and not the copy that offer would make, because the zone it may write into the
        // telegram has to reach the returned records.
        canmsg20 m = blockData(
            {bytes.begin() + from, bytes.begin() + std::min(bytes.size(), from + 10)}, sender);
        EXPECT_TRUE(g.blocks.checkmessage(m, portZone));
        logged.push_back(m);
    }
    return logged;
}

TEST(BlockTransfer, AcceptsABlockWithExactRepliesAndLogsItsDataWithTheBlocksZone) {
    Gateway g;
    const std::vector<uint8_t> data = bytesFrom(1, 12);
    ASSERT_TRUE(g.offer(blockStart(12)));
    const std::vector<canmsg20> logged = sendData(g, data);
    ASSERT_TRUE(g.offer(blockEnd(sumOf(data))));

    ASSERT_EQ(g.log.sent.size(), 2u);
    EXPECT_EQ(bytesOf(g.log.sent[0]), reply(17));
    EXPECT_EQ(bytesOf(g.log.sent[1]), reply(33));
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].zone, blockZone);
    EXPECT_EQ(logged[1].zone, blockZone);
}

// How a block of the plant ends, and the code of the reply to its end.
struct BlockCase {
    const char* name;
    uint16_t announced;
    int sent;             // data bytes 1, 2, 3... sent
    int summed;           // how many of them the end's sum covers
    int sumError;         // added to the end's sum
    uint16_t endNumber;   // block number of the end
    uint8_t endSender;    // sender of the end
    uint8_t dataSender;   // sender of the data telegrams
    uint8_t expectedCode; // reply to the end
};

class BlockEnd : public testing::TestWithParam<BlockCase> {};

TEST_P(BlockEnd, RepliesByTheBlocksState) {
    const BlockCase& c = GetParam();
    Gateway g;
    const std::vector<uint8_t> data = bytesFrom(1, c.sent);
    g.offer(blockStart(c.announced));
    sendData(g, data, c.dataSender);
    // summed must not exceed sent, or the range would run past the end of data. With 15 sent, the
    // first 12 add up to 78 and all 15 to 120.
    const std::vector<uint8_t> covered(data.begin(), data.begin() + c.summed);
    g.offer(blockEnd(static_cast<uint16_t>(sumOf(covered) + c.sumError), c.endNumber, c.endSender));

    ASSERT_EQ(g.log.sent.size(), 2u);
    EXPECT_EQ(bytesOf(g.log.sent[0]), reply(17));
    // The reply takes number and receiver from the end, not from the open block: an end with
    // number 0x0106 gets 0x0106 back.
    EXPECT_EQ(bytesOf(g.log.sent[1]), reply(c.expectedCode, c.endNumber, c.endSender));
}

// Apart from WrongSum and PaddingSummedIsWrong, the cases answered with 34 carry a sum that
// matches the bytes sent, so something else must cause the refusal: FewerBytesThanAnnounced sends
// 1 to 10 with their right sum of 55, but 12 bytes were announced.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockEnd,
    testing::Values(
        BlockCase{"Correct", 12, 12, 12, 0, blockNumber, ccAddress, ccAddress, 33},
        BlockCase{"WrongSum", 12, 12, 12, 1, blockNumber, ccAddress, ccAddress, 34},
        BlockCase{"PaddingBeyondTheAnnouncedCountIsNotSummed", 12, 15, 12, 0, blockNumber,
                  ccAddress, ccAddress, 33},
        BlockCase{"PaddingSummedIsWrong", 12, 15, 15, 0, blockNumber, ccAddress, ccAddress, 34},
        BlockCase{"FewerBytesThanAnnounced", 12, 10, 10, 0, blockNumber, ccAddress, ccAddress, 34},
        BlockCase{"OtherBlockNumber", 12, 12, 12, 0, 0x0106, ccAddress, ccAddress, 34},
        BlockCase{"EndFromAnotherSender", 12, 12, 12, 0, blockNumber, 9, ccAddress, 34},
        BlockCase{"DataFromAnotherSenderIsNotCounted", 12, 12, 12, 0, blockNumber, ccAddress, 9,
                  34},
        BlockCase{"BlockOf255Bytes", 255, 255, 255, 0, blockNumber, ccAddress, ccAddress, 33},
        // The main program holds a block with a length of one byte and could not read it back.
        BlockCase{"BlockOf300Bytes", 300, 300, 300, 0, blockNumber, ccAddress, ccAddress, 34}),
    [](const testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

TEST(BlockTransfer, EndWithoutStartIsRefusedAndAnEndClosesTheBlock) {
    Gateway g;
    // A sum of 0 would fit a block without data, yet with no start before it the end is refused.
    g.offer(blockEnd(0));
    ASSERT_EQ(g.log.sent.size(), 1u);
    EXPECT_EQ(bytesOf(g.log.sent[0]), reply(34));

    const std::vector<uint8_t> data = bytesFrom(1, 12);
    g.offer(blockStart(12));
    sendData(g, data);
    g.offer(blockEnd(sumOf(data)));
    // The same end a second time finds the block closed by the first one, so the replies run 34,
    // 17, 33, 34.
    g.offer(blockEnd(sumOf(data)));
    ASSERT_EQ(g.log.sent.size(), 4u);
    EXPECT_EQ(bytesOf(g.log.sent[2]), reply(33));
    EXPECT_EQ(bytesOf(g.log.sent[3]), reply(34));
}

TEST(BlockTransfer, DataOfAnotherSenderOrWithoutBlockIsLoggedUnchanged) {
    Gateway g;
    EXPECT_EQ(sendData(g, bytesFrom(1, 5))[0].zone, portZone);
    g.offer(blockStart(12));
    // Sender 9 did not open the block, so its data keep zone 7; the one reply in the log is the 17
    // for the start.
    EXPECT_EQ(sendData(g, bytesFrom(1, 5), 9)[0].zone, portZone);
    EXPECT_EQ(g.log.sent.size(), 1u);
}

TEST(BlockTransfer, StartsNotMeantForThePcOrNotToAllAreNotAcknowledged) {
    Gateway g;
    canmsg20 toDevice = blockStart(12);
    toDevice.receiver = 5;
    // True means the command was handled, although no reply goes out; silence is no sign that a
    // telegram was declined.
    EXPECT_TRUE(g.offer(toDevice));
    EXPECT_TRUE(g.offer(blockStart(12, ccAddress, 0)));
    EXPECT_TRUE(g.log.sent.empty());
    // Neither opened a block.
    g.offer(blockEnd(0, blockNumber));
    ASSERT_EQ(g.log.sent.size(), 1u);
    EXPECT_EQ(bytesOf(g.log.sent[0]), reply(34));
}

// The main program follows a block by the start that opened it and reads it back by that start's
// number; another start to the PC must not give the open block another number.
TEST(BlockTransfer, StartOfAnotherFormDoesNotRenumberTheOpenBlock) {
    Gateway g;
    const std::vector<uint8_t> data = bytesFrom(1, 12);
    g.offer(blockStart(12));
    sendData(g, {data.begin(), data.begin() + 10});
    // This start has toAll 0 and gets number 0x0207, while the end still names 0x0105. Code 33
    // shows that number, count and sum of the open block survived, with ten bytes before this
    // start and two after it.
    canmsg20 other = blockStart(0, ccAddress, 0);
    other.data[0] = 0x02;
    other.data[1] = 0x07;
    g.offer(other);
    sendData(g, {data.begin() + 10, data.end()});
    g.offer(blockEnd(sumOf(data)));
    ASSERT_EQ(g.log.sent.size(), 2u);
    EXPECT_EQ(bytesOf(g.log.sent[1]), reply(33));
}

// The query 164 and whether the gateway answers it.
struct QueryCase {
    const char* name;
    uint8_t sender;
    uint8_t receiver;
    std::vector<uint8_t> data;
    bool answered;
};

class Query164 : public testing::TestWithParam<QueryCase> {};

TEST_P(Query164, AnswersOnlyTheCentralControlsBroadcastQuery) {
    const QueryCase& c = GetParam();
    Gateway g;
    EXPECT_TRUE(g.offer(maketelegram(5, c.sender, c.receiver, 164, c.data)));
    if (!c.answered) {
        EXPECT_TRUE(g.log.sent.empty());
        return;
    }
    ASSERT_EQ(g.log.sent.size(), 1u);
    // The answer swaps the addresses: 252 sends it to 0 in the query's own zone. The query's
    // second byte, 0x42, comes back as the third byte after 17 and 0.
    EXPECT_EQ(bytesOf(g.log.sent[0]),
              expectedBytes({5, 252, 0, 164, 3, 5, 0, 0, 0, 1}, {17, 0, c.data[1]}));
}

INSTANTIATE_TEST_SUITE_P(Cases, Query164,
                         testing::Values(QueryCase{"Asked", 0, 255, {16, 0x42, 0}, true},
                                         QueryCase{"FromADevice", 4, 255, {16, 0x42, 0}, false},
                                         QueryCase{"ToOneDevice", 0, 4, {16, 0x42, 0}, false},
                                         QueryCase{"OtherQuestion", 0, 255, {15, 0x42, 0}, false},
                                         QueryCase{"ThirdByteSet", 0, 255, {16, 0x42, 1}, false}),
                         [](const testing::TestParamInfo<QueryCase>& info) {
                             return info.param.name;
                         });

TEST(BlockTransfer, DeclinesCommandsItDoesNotHandle) {
    Gateway g;
    for (const uint8_t command : {61, 70, 153, 169, 208})
        EXPECT_FALSE(g.offer(maketelegram(5, 0, 252, command, {6})));
    // These commands give true even without data bytes, so their handling has to cope with an
    // empty telegram.
    for (const uint8_t command : {16, 21, 71, 151, 164, 200, 202, 206})
        EXPECT_TRUE(g.offer(maketelegram(5, 0, 252, command, {})));
}

TEST(BlockTransfer, LostRepliesAreCountedAndReported) {
    TestDataDir dir;
    int calls = 0;
    // Every send fails with NotOpen. The start still counts as handled, and calls stays at 1, so
    // the failed reply is not sent again within checkmessage.
    ReplySender sender([&calls](canmsg20) {
        ++calls;
        return ZvResult::NotOpen;
    });
    TTANManager tans{sender};
    GatewayClock clock{sender, GatewayClock::MonoTime{}};
    TBlockTrans blocks{sender, tans, clock};
    blocks.loadsettings({}, [](uint8_t z) { return z; });
    const CapturedWarnings warnings("zelva.gateway.blocks");
    canmsg20 start = blockStart(12);
    EXPECT_TRUE(blocks.checkmessage(start, portZone));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sender.failed(), 1u);
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages()[0].contains("208"));
}

} // namespace
