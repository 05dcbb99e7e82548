/*
 * Checks that `LogFollower` carries on through the CAN log from where the shared reader `can`
 * stands. A test writes records into hourly log files, reads the first one with `readcan`, builds
 * the follower on the same reader and drains it. The records that come out are compared byte for
 * byte with those written. The first read has to come before the follower, which then gives the
 * records after it.
 */
#include "apps/main/logfollower.h"

#include "shared/link/validtime.h"
#include "tests/main/scantest.h"

#include <vector>

using namespace scantest;

namespace {

class LogFollowerTest : public ScanTest {
  protected:
    void SetUp() override {
        ScanTest::SetUp();
        can.init(dir.dataDir(), earliestValidTime);
    }

    // Puts `n` into two data bytes, high byte first, and adds `n` seconds to the hour: 300 gives
    // the bytes 1 and 44 at five minutes past. The 600 records used below stay within their hour.
    canmsg20 numbered(int n, ZvDateTime hour) {
        return log(telegram(1, 0, 255, 150, {uint8_t(n >> 8), uint8_t(n)}), hour + n * oneSecond);
    }
    QByteArray bytesOf(const canmsg20& r) const {
        return QByteArray(reinterpret_cast<const char*>(&r), sizeof r);
    }
    // Everything the follower gives until it has nothing, polling at most `polls` times.
    std::vector<canmsg20> follow(LogFollower& follower, int polls = 1) {
        std::vector<canmsg20> got;
        canmsg20 r;
        // One poll ends when the follower has nothing to give. Further polls matter where it needs
        // several attempts before it moves on.
        for (int i = 0; i < polls; ++i) {
            while (follower.next(r) == ZvResult::Done)
                got.push_back(r);
        }
        return got;
    }
    static bool same(const std::vector<canmsg20>& a, const std::vector<canmsg20>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameBytes(a[i], b[i]))
                return false;
        return true;
    }

    TZVCAN can;
};

} // namespace

TEST_F(LogFollowerTest, GivesEveryRecordInOrderAcrossBlocksAndFiles) {
    std::vector<canmsg20> written;
    for (int n = 0; n < 600; ++n)
        written.push_back(numbered(n, at(14)));
    for (int n = 0; n < 300; ++n)
        written.push_back(numbered(n, at(15)));
    canmsg20 first;
    ASSERT_EQ(can.readcan(first, CanReadMode::First), ZvResult::Done);
    LogFollower follower(can);
    // The follower starts behind the record already read, so that one is put in by hand.
    std::vector<canmsg20> got{first};
    for (const canmsg20& r : follow(follower))
        got.push_back(r);
    EXPECT_TRUE(same(got, written)) << got.size();
}

// The gateway has written only part of a record: what is whole is taken, the rest once it is
// there.
TEST_F(LogFollowerTest, TakesARecordOnlyOnceItIsWhole) {
    std::vector<canmsg20> written;
    for (int n = 0; n < 5; ++n)
        written.push_back(numbered(n, at(14)));
    canmsg20 fifth = telegram(1, 0, 255, 151, {5});
    // Records lie 32 bytes apart. Numbers 0 to 4 fill bytes 0 to 159, so this one belongs at 160.
    fifth.position = makeCanPosition(5 * 32, 0);
    fifth.time = at(14) + 5 * oneSecond;
    logBytes(at(14), bytesOf(fifth).left(10));

    canmsg20 first;
    ASSERT_EQ(can.readcan(first, CanReadMode::First), ZvResult::Done);
    LogFollower follower(can);
    // Three polls meet the ten bytes at the end and must neither return them nor move past them,
    // or the completed record would be lost below.
    EXPECT_TRUE(
        same(follow(follower, 3), std::vector<canmsg20>(written.begin() + 1, written.end())));

    logBytes(at(14), bytesOf(fifth).mid(10));
    canmsg20 sixth = fifth;
    sixth.position = makeCanPosition(6 * 32, 0);
    sixth.time += oneSecond;
    logBytes(at(14), bytesOf(sixth));
    EXPECT_TRUE(same(follow(follower), {fifth, sixth}));
}

// A damaged record in the middle of a file stops the read-ahead; the reader's own rules pass it
// over once a newer file shows that the gateway has moved on, and count it.
TEST_F(LogFollowerTest, ADamagedRecordIsPassedOverOnceANewerFileExists) {
    const canmsg20 r0 = numbered(0, at(14));
    const canmsg20 r1 = numbered(1, at(14));
    canmsg20 bad = telegram(1, 0, 255, 150, {9});
    // The damage is the position: the record lies at byte 64 but claims 68. The next one, at 96,
    // is correct again.
    bad.position = makeCanPosition(2 * 32 + 4, 0);
    bad.time = at(14) + 2 * oneSecond;
    logBytes(at(14), bytesOf(bad));
    canmsg20 r3 = telegram(1, 0, 255, 150, {3});
    r3.position = makeCanPosition(3 * 32, 0);
    r3.time = at(14) + 3 * oneSecond;
    logBytes(at(14), bytesOf(r3));
    // Opens the file of the next hour, which is the sign that the earlier file will not grow any
    // more.
    const canmsg20 r4 = numbered(4, at(15));

    canmsg20 first;
    ASSERT_EQ(can.readcan(first, CanReadMode::First), ZvResult::Done);
    ASSERT_TRUE(sameBytes(first, r0));
    LogFollower follower(can);
    // Passing over the damage takes repeated attempts, hence up to 40 polls.
    EXPECT_TRUE(same(follow(follower, 40), {r1, r3, r4}));
    EXPECT_EQ(can.skippedrecords(), 1u);
}
