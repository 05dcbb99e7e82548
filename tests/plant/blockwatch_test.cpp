/*
 * Feeds logged telegrams to a BlockWatch and checks when a block transfer ends up as an event on
 * file. A start opens a block for its zone; a reply that matches it in zone, receiver and number
 * then decides: code 33 writes one event, 34 drops the block with a warning, 17 leaves it open.
 * The event takes value1 from the start's offset in the log and its source from the reply's, so
 * telegrams are logged before the watch gets them.
 */
#include "shared/plant/blockwatch.h"

#include "shared/link/eventfiles.h"
#include "shared/plant/blockevents.h"
#include "tests/plant/blocklog.h"
#include "tests/support/capturedwarnings.h"

#include <gtest/gtest.h>

using namespace blocktest;

namespace {

class BlockWatchTest : public BlockLogTest {
  protected:
    // Logs the telegram and hands the logged record to the watch, as the first scanner does.
    canmsg20 watch(const canmsg20& m, ZvDateTime time) {
        // The logged copy goes to the watch, not m: its offset in the log is what the event refers
        // to and what callers read with canOffset from the returned record.
        const canmsg20 logged = log(m, time);
        watcher.handlemessage(logged);
        return logged;
    }

    std::vector<event20> events() const { return eventsOnFile(eventPath()); }

    // The watch is built on eventfiles, so the two must stay in this order: members are
    // constructed top down and destroyed in reverse.
    EventFiles eventfiles{dir.dataDir()};
    BlockWatch watcher{eventfiles};
};

TEST_F(BlockWatchTest, ReplyCompleteToAStartWritesTheBlockEventByteForByte) {
    log(maketelegram(3, 0, 255, 71, {1}), at(16, 4, 59));
    const canmsg20 s = watch(start(3, 0, 0x0105, 97, 12), at(16, 5, 0));
    watch(data(3, 0, counting(10)), at(16, 5, 1));
    watch(data(3, 0, counting(2)), at(16, 5, 1));
    watch(end(3, 0, 0x0105, 0), at(16, 5, 2));
    const canmsg20 r = watch(reply(3, 0, 0x0105, 33), at(16, 5, 2, 500));

    // Zeroed first, since the comparison below takes in the whole record, fields not set here
    // included.
    event20 expected{};
    expected.address = 0x0300;
    expected.type = 20;
    expected.value1 = 32;                                   // the start's own offset
    expected.value2 = 15u << 24 | 3u << 16 | 3u << 8 | 16u; // its date and hour
    expected.source = canOffset(r);
    expected.time = at(16, 5, 2, 500);
    // Computed last, from the record with its other fields already filled.
    expected.check = event20CheckByte(expected);
    // One telegram was logged before the start, so with 32 bytes a record the start lies at 32;
    // the reply is the sixth record, at 5 * 32 = 160.
    ASSERT_EQ(canOffset(s), 32u);
    EXPECT_EQ(canOffset(r), 5u * 32u);
    EXPECT_EQ(fileContent(eventPath()),
              QByteArray(reinterpret_cast<const char*>(&expected), sizeof expected));
    EXPECT_EQ(watcher.eventswritten(), 1u);
}

TEST_F(BlockWatchTest, EachBlockKindGivesItsEventType) {
    const struct {
        uint8_t kind;
        uint8_t type;
    } cases[] = {{49, 16}, {50, 17}, {51, 22}, {96, 19}, {97, 20}, {65, 15}, {128, 15}};
    // Each case gets a zone of its own, so no start replaces another's block and event i can be
    // recognised by the address of zone i + 1.
    uint8_t zone = 1;
    for (const auto& c : cases) {
        watch(start(zone, 0, 7, c.kind, 0), at(16, 1, zone));
        watch(reply(zone, 0, 7, 33), at(16, 1, zone, 100));
        ++zone;
    }
    const std::vector<event20> written = events();
    ASSERT_EQ(written.size(), std::size(cases));
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i].type, cases[i].type) << "kind " << int(cases[i].kind);
        EXPECT_EQ(written[i].address, makeDeviceId(static_cast<uint8_t>(i + 1), 0));
        EXPECT_EQ(blockevents::eventType(cases[i].kind), cases[i].type);
    }
}

TEST_F(BlockWatchTest, RefusingReplyDropsTheBlockAndALaterCompleteWritesNothing) {
    const CapturedWarnings warnings("zelva.plant");
    watch(start(3, 0, 0x0105, 97, 0), at(16, 5));
    watch(reply(3, 0, 0x0105, 34), at(16, 5, 1));
    watch(reply(3, 0, 0x0105, 33), at(16, 5, 2));
    // The code 33 after the refusal neither writes an event nor adds a second warning, unlike a
    // confirmation whose start was not seen at all.
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(watcher.droppedblocks(), 1u);
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages()[0].contains("reply code 34"));
}

// The central control drops a block once it is confirmed: a confirmed block that the watch did
// not follow from its start cannot be read back and must at least be told, with its number.
TEST_F(BlockWatchTest, ConfirmationOfABlockWhoseStartWasNotSeenIsReportedWithItsNumber) {
    const CapturedWarnings warnings("zelva.plant");
    watch(start(3, 0, 0x0105, 49, 12), at(16, 5));
    // A start of another form to the PC, which is not followed, and a confirmation of its number.
    watch(start(3, 0, 0x0207, 49, 0, pcAddress, 0), at(16, 5, 1));
    // Had the PC start been followed, this would write an event; instead it is warned about as
    // block 0x0207 = 519.
    watch(reply(3, 0, 0x0207, 33), at(16, 5, 2));
    // A confirmation without any start.
    watch(reply(4, 0, 0x0309, 33), at(16, 5, 3));
    // A device's reply to a block the PC sent is no confirmation to the plant.
    watch(reply(3, pcAddress, 0x0001, 33, 5), at(16, 5, 4));
    EXPECT_TRUE(events().empty());
    ASSERT_EQ(warnings.messages().size(), 2);
    EXPECT_TRUE(warnings.messages()[0].contains("block 519 of zone 3"))
        << warnings.messages()[0].toStdString();
    EXPECT_TRUE(warnings.messages()[1].contains("block 777 of zone 4"))
        << warnings.messages()[1].toStdString();
}

TEST_F(BlockWatchTest, AcceptedReplyKeepsTheBlockOpenAndASecondCompleteWritesNoSecondEvent) {
    watch(start(3, 0, 0x0105, 49, 0), at(16, 5));
    watch(reply(3, 0, 0x0105, 17), at(16, 5, 1));
    watch(reply(3, 0, 0x0105, 33), at(16, 5, 2));
    watch(reply(3, 0, 0x0105, 33), at(16, 5, 3));
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].type, 16);
}

TEST_F(BlockWatchTest, OnlyReplyToTheOpenBlockOnItsWayBackCompletesIt) {
    const struct {
        const char* what;
        canmsg20 start;
        canmsg20 reply;
    } cases[] = {
        {"start to another receiver", start(3, 0, 5, 97, 0, 17), reply(3, 0, 5, 33, 17)},
        {"start whose data go to one device", start(3, 0, 5, 97, 0, pcAddress, 1),
         reply(3, 0, 5, 33)},
        {"reply of another block", start(3, 0, 5, 97, 0), reply(3, 0, 6, 33)},
        {"reply to another device", start(3, 0, 5, 97, 0), reply(3, 4, 5, 33)},
        {"reply from the device to the PC", start(3, 0, 5, 97, 0), reply(3, pcAddress, 5, 33, 0)},
        {"reply in another zone", start(3, 0, 5, 97, 0), reply(4, 0, 5, 33)},
    };
    for (const auto& c : cases) {
        // A fresh watch for each case: every start here uses zone 3 and block 5, so one left open
        // could be completed by a later case's reply. The event file is shared, so the check after
        // the loop covers all cases.
        BlockWatch fresh(eventfiles);
        fresh.handlemessage(log(c.start, at(16, 6)));
        fresh.handlemessage(log(c.reply, at(16, 6, 1)));
        EXPECT_EQ(fresh.eventswritten(), 0u) << c.what;
    }
    EXPECT_TRUE(events().empty());
}

TEST_F(BlockWatchTest, NewStartReplacesTheZonesOpenBlock) {
    watch(start(3, 0, 1, 97, 0), at(16, 5));
    const canmsg20 second = watch(start(3, 0, 2, 96, 0), at(16, 5, 1));
    watch(reply(3, 0, 1, 33), at(16, 5, 2));
    watch(reply(3, 0, 2, 33), at(16, 5, 3));
    // Kind 96 gives type 19 where 97 would give 20, so type and offset both show that the event
    // came from the second start.
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].type, 19);
    EXPECT_EQ(events()[0].value1, canOffset(second));
}

TEST_F(BlockWatchTest, TakesStartsAndRepliesAndLeavesTheOtherCommandsToNoOne) {
    const struct {
        uint8_t command;
        bool taken;
    } cases[] = {{200, true}, {208, true}, {202, false}, {206, false}, {150, false}};
    for (const auto& c : cases) {
        canmsg20 m = maketelegram(3, 0, pcAddress, c.command, {0, 9, 16, 97, 0, 0});
        m.time = at(16, 7);
        EXPECT_EQ(watcher.handlemessage(m), c.taken) << int(c.command);
    }
}

} // namespace
