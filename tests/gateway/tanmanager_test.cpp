/*
 * Checks the table that holds the highest transport number of each zone: how it is filled from the
 * history, raised by passing telegrams and sent out again. A test sets up a Plant, stores
 * transports with addTransport and then calls load, in that order, because load takes the history
 * as it stands at that moment. Telegrams then go in through raisetan or checkmessage. What the
 * table sends lands in the Plant's log, where it is compared byte for byte.
 */
#include "apps/gateway/blocktrans.h"
#include "apps/gateway/tanmanager.h"
#include "shared/link/transportaccess.h"
#include "tests/gateway/sentlog.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

namespace {

// The order of the members matters: dirs takes its paths from dir, and tans is handed the sender
// inside log, so dir and log must be built first.
struct Plant {
    TestDataDir dir;
    zvdirectorys dirs{QString(), dir.localDir(), dir.dataDir()};
    SentLog log;
    TTANManager tans{log.sender};

    // The gateway reads this PC's copy of the history.
    void addTransport(uint32_t tan) {
        TransportAccess copy(dirs, false);
        transport t{};
        t.tan = tan;
        ASSERT_EQ(copy.appendtransport(t), ZvResult::Done);
    }

    void load(bool setTAN) {
        properties settings;
        settings.setTAN = setTAN;
        TransportAccess history(dirs, false);
        tans.loadtans(settings, history, repzone);
    }
};

// The telegram that announces a zone's number: 33, then the number in three bytes, highest first.
// 0x010203 gives the data 33, 1, 2, 3.
std::array<uint8_t, sizeof(canmsg20)> numberBytes(uint8_t zone, uint32_t n) {
    return expectedBytes(
        {zone, 252, 0, 153, 4, 5, 0, 0, 0, 0},
        {33, static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
}

TEST(TanManager, LoadsTheHighestNumberPerZoneAndSendsItAtTheFirstTelegram) {
    Plant plant;
    // The top byte of a tan is the zone, the lower three bytes are the number: 3u << 24 | 31 is
    // number 31 of zone 3.
    plant.addTransport(3u << 24 | 31);
    plant.addTransport(3u << 24 | 32);
    // Zone 2 shares zone 3's line: its numbers count for zone 3.
    plant.addTransport(2u << 24 | 30);
    plant.addTransport(5u << 24 | 0x010203);
    plant.load(true);
    EXPECT_EQ(plant.tans.number(3), 32u);
    EXPECT_EQ(plant.tans.number(2), 0u);
    EXPECT_EQ(plant.tans.number(5), 0x010203u);

    GatewayClock clock{plant.log.sender, GatewayClock::MonoTime{}};
    TBlockTrans blocks{plant.log.sender, plant.tans, clock};
    blocks.loadsettings({}, repzone);
    canmsg20 any = maketelegram(5, 0, 252, 61, {});
    // One telegram from zone 5 is enough to send the numbers of both lines, zone 3 first.
    blocks.checkmessage(any, 5);
    ASSERT_EQ(plant.log.sent.size(), 2u);
    EXPECT_EQ(bytesOf(plant.log.sent[0]), numberBytes(3, 32));
    EXPECT_EQ(bytesOf(plant.log.sent[1]), numberBytes(5, 0x010203));
    // Only the first telegram after start.
    blocks.checkmessage(any, 5);
    EXPECT_EQ(plant.log.sent.size(), 2u);
}

TEST(TanManager, MissingHistoryLeavesTheTableEmptyAndSendsNothing) {
    Plant plant;
    plant.load(true);
    plant.tans.sendtans();
    EXPECT_TRUE(plant.log.sent.empty());
}

// A telegram and the number it leaves in the entry of zone 3 (which starts at 100).
struct RaiseCase {
    const char* name;
    uint8_t command;
    std::vector<uint8_t> data;
    uint8_t flags;
    uint32_t entry3;
};

class Raise : public testing::TestWithParam<RaiseCase> {};

TEST_P(Raise, LearnsTheNumberWhereItsCommandCarriesIt) {
    const RaiseCase& c = GetParam();
    Plant plant;
    plant.addTransport(3u << 24 | 100);
    // Numbers are learned with setTAN off as well; the setting holds back the sending.
    plant.load(false);
    plant.tans.raisetan(maketelegram(3, 0, 252, c.command, c.data, canKindNormal, c.flags));
    EXPECT_EQ(plant.tans.number(3), c.entry3);
}

// The zone that counts is the one in the data, not the telegram's own, which is 3 in each case.
// Command 21 has it in byte 0, command 151 in byte 1, command 16 in byte 2, and the three number
// bytes follow. So {3, 0, 1, 0} is number 256 of zone 3 and raises 100, while {3, 0, 0, 80} is
// lower and changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Raise,
    testing::Values(RaiseCase{"Command21", 21, {3, 0, 1, 0}, 0, 256},
                    RaiseCase{"Command21Lower", 21, {3, 0, 0, 80}, 0, 100},
                    RaiseCase{"Command21SharedLine", 21, {2, 0, 1, 0}, 0, 256},
                    RaiseCase{"Command21OtherZone", 21, {5, 0, 1, 0}, 0, 100},
                    RaiseCase{"Command16", 16, {9, 9, 3, 1, 2, 3}, 0, 0x010203},
                    RaiseCase{"Command151", 151, {9, 3, 1, 2, 3}, 0, 0x010203},
                    RaiseCase{"OtherCommand", 22, {3, 0, 1, 0}, 0, 100},
                    RaiseCase{"TooShortForItsNumber", 21, {3, 0, 1}, 0, 100},
                    RaiseCase{"DamagedLine", 21, {3, 0, 1, 0}, 0x90, 100},
                    // Kind-10 lines carry the top flag bit alone and are sound.
                    RaiseCase{"KindTenMark", 21, {3, 0, 1, 0}, 0x80, 256}),
    [](const testing::TestParamInfo<RaiseCase>& info) { return info.param.name; });

TEST(TanManager, RaisedNumbersAreSentWithTheRepresentativeZoneAndNotWithSetTanOff) {
    for (const bool setTAN : {true, false}) {
        Plant plant;
        plant.load(setTAN);
        // Zone 2 is entered under zone 3, and 0, 2, 0 is 2 << 8 = 512.
        plant.tans.raisetan(maketelegram(2, 0, 252, 21, {2, 0, 2, 0}));
        EXPECT_EQ(plant.tans.number(3), 512u);
        plant.tans.sendtans();
        if (!setTAN) {
            EXPECT_TRUE(plant.log.sent.empty());
            continue;
        }
        ASSERT_EQ(plant.log.sent.size(), 1u);
        EXPECT_EQ(bytesOf(plant.log.sent[0]), numberBytes(3, 512));
    }
}

} // namespace
