// A block from a central control through both sides: its lines reach the gateway's receive path,
// which answers them and logs them in a real message log, the gateway's replies come back as the
// line's echo and are logged too, and the main program's block watch and read-back take the
// block out of that log. Whatever the gateway confirms to the central control must be read back
// whole: the central control drops a block once it is confirmed.
#include "apps/gateway/blocktrans.h"
#include "apps/gateway/lineformat.h"
#include "apps/gateway/receivepath.h"
#include "shared/link/eventfiles.h"
#include "shared/model/byteorder.h"
#include "shared/plant/blocksearch.h"
#include "shared/plant/blockwatch.h"
#include "tests/gateway/sentlog.h"
#include "tests/plant/blocklog.h"
#include "tests/support/capturedwarnings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

using namespace blocktest;

namespace {

// The block's zone has a line of its own.
constexpr uint8_t zone = 3;
constexpr int port = 0;
constexpr uint8_t blockKind = blockKindTransport1;
constexpr uint16_t firstNumber = 0x0105;
constexpr uint16_t secondNumber = 0x0207;

// What the central control puts on the line, in order.
struct Sent {
    std::vector<canmsg20> telegrams;
    std::vector<uint8_t> bytes; // the data bytes of the block it ends
    uint16_t endNumber;
};

canmsg20 startOf(uint16_t number, uint16_t announced, uint8_t d2 = blocktransfer::startToAll) {
    return maketelegram(zone, ccAddress, pcAddress, blocktransfer::commandStart,
                        {static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number), d2,
                         blockKind, static_cast<uint8_t>(announced >> 8),
                         static_cast<uint8_t>(announced)},
                        canKindNormal, canFlagExtended);
}

canmsg20 endOf(uint16_t number, uint16_t sum) {
    return maketelegram(zone, ccAddress, pcAddress, blocktransfer::commandEnd,
                        {static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number),
                         static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum)},
                        canKindNormal, canFlagExtended);
}

// Data telegrams to all devices of the given kind, each as full as its line form allows: kind 9
// lines carry ten bytes, kind 8 lines nine, plain lines eight.
std::vector<canmsg20> dataOf(const std::vector<uint8_t>& bytes, uint8_t kind) {
    const bool extended = kind != canKindNormal;
    const size_t per = kind == canKindBlockDataToAll          ? 10
                       : kind == canKindBlockDataWithReceiver ? 9
                                                              : 8;
    std::vector<canmsg20> telegrams;
    for (size_t from = 0; from < bytes.size(); from += per)
        telegrams.push_back(maketelegram(
            zone, ccAddress, broadcastAddress, blocktransfer::commandData,
            {bytes.begin() + static_cast<std::ptrdiff_t>(from),
             bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), from + per))},
            kind, extended ? canFlagExtended : uint8_t{0}));
    return telegrams;
}

Sent wholeBlock(int length, uint8_t dataKind) {
    const std::vector<uint8_t> bytes = counting(length);
    Sent sent{{startOf(firstNumber, static_cast<uint16_t>(length))}, bytes, firstNumber};
    for (const canmsg20& d : dataOf(bytes, dataKind))
        sent.telegrams.push_back(d);
    sent.telegrams.push_back(endOf(firstNumber, byteSum(bytes)));
    return sent;
}

// Ten bytes of a block, then another start to the PC, then the rest and an end with the second
// start's number.
Sent secondStartInTheMiddle(uint8_t secondD2, bool dataRestart) {
    const std::vector<uint8_t> bytes = counting(12);
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 10);
    const std::vector<uint8_t> tail(bytes.begin() + 10, bytes.end());
    Sent sent{{startOf(firstNumber, 12)}, bytes, secondNumber};
    for (const canmsg20& d : dataOf(head, canKindBlockDataToAll))
        sent.telegrams.push_back(d);
    sent.telegrams.push_back(startOf(secondNumber, dataRestart ? 12 : 0, secondD2));
    for (const canmsg20& d : dataOf(dataRestart ? bytes : tail, canKindBlockDataToAll))
        sent.telegrams.push_back(d);
    sent.telegrams.push_back(endOf(secondNumber, byteSum(bytes)));
    return sent;
}

struct Row {
    const char* name;
    Sent sent;
    bool confirmed; // the gateway answers the end with 33
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class BlockThroughBothSides : public BlockLogTest, public testing::WithParamInterface<Row> {
  protected:
    void SetUp() override {
        BlockLogTest::SetUp();
        gateway.loadsettings({}, [](uint8_t z) { return z; });
        receive.setPortZone(port, zone);
        receive.setBlockHandler([this](canmsg20& record, uint8_t portZone) {
            return gateway.checkmessage(record, portZone);
        });
    }

    // One line from the central control, and then the echo of every reply it made the gateway
    // queue, as the line gives them back.
    void onTheLine(const canmsg20& telegram) {
        const QByteArray line = buildline(telegram, 0);
        ASSERT_FALSE(line.isEmpty());
        receive.splitlines(line, port);
        for (; echoed < replies.sent.size(); ++echoed)
            receive.splitlines(buildline(replies.sent[echoed], 0), port);
    }

    // The main program's side: the first scanner hands the block telegrams of the log to the
    // watch, and the event processing reads back the block of each event the watch wrote.
    std::vector<blockrecord> readBack() {
        EventFiles events(dir.dataDir());
        BlockWatch watch(events);
        for (const canmsg20& record : recordsOf(logPath(at(16))))
            if (blocktransfer::isBlockCommand(record.command))
                watch.handlemessage(record);
        BlockSearch search(dir.dataDir());
        std::vector<blockrecord> blocks;
        for (const event20& event : eventsOnFile(eventPath()))
            blocks.push_back(search.searchevent(event));
        return blocks;
    }

    SentLog replies;
    TTANManager tans{replies.sender};
    GatewayClock clock{replies.sender, GatewayClock::MonoTime{}};
    TBlockTrans gateway{replies.sender, tans, clock};
    int second = 0;
    // One second a line, from 16:10 on.
    ReceivePath receive{writer, [this] {
                            const int s = second++;
                            return at(16, 10 + s / 60, s % 60);
                        }};
    size_t echoed = 0;
};

TEST_P(BlockThroughBothSides, WhatTheGatewayConfirmsIsReadBackWhole) {
    const Row& row = GetParam();
    const CapturedWarnings gatewayWarnings("zelva.gateway.blocks");
    for (const canmsg20& telegram : row.sent.telegrams)
        onTheLine(telegram);

    ASSERT_FALSE(replies.sent.empty());
    const canmsg20& endReply = replies.sent.back();
    ASSERT_EQ(readBigEndian16(endReply.data), row.sent.endNumber);
    const bool confirmed = endReply.data[2] == blocktransfer::replyComplete;
    const std::vector<blockrecord> blocks = readBack();
    if (confirmed) {
        ASSERT_EQ(blocks.size(), 1u) << "confirmed to the central control, but no block event";
        EXPECT_TRUE(blocks[0].valid) << "confirmed to the central control, but not read back";
        EXPECT_EQ(std::vector<uint8_t>(blocks[0].data, blocks[0].data + blocks[0].length),
                  row.sent.bytes);
    } else {
        EXPECT_TRUE(blocks.empty());
        const QString named =
            QStringLiteral("block %1 of zone %2").arg(row.sent.endNumber).arg(zone);
        const QStringList told = gatewayWarnings.messages();
        EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                                [&](const QString& m) { return m.contains(named); }))
            << "the gateway did not log the block it refused: " << named.toStdString();
    }
    EXPECT_EQ(confirmed, row.confirmed);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockThroughBothSides,
    testing::Values(Row{"Whole", wholeBlock(12, canKindBlockDataToAll), true},
                    Row{"Of255Bytes", wholeBlock(255, canKindBlockDataToAll), true},
                    Row{"RestartedByAStartToAll",
                        secondStartInTheMiddle(blocktransfer::startToAll, true), true},
                    Row{"DataOfKind5", wholeBlock(12, canKindNormal), false},
                    Row{"DataOfKind8", wholeBlock(12, canKindBlockDataWithReceiver), false},
                    Row{"Of300Bytes", wholeBlock(300, canKindBlockDataToAll), false},
                    Row{"RenumberedInTheMiddle", secondStartInTheMiddle(0, false), false}),
    [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

} // namespace
