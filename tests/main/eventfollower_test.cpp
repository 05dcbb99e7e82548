#include "apps/main/eventfollower.h"

#include "tests/main/eventscantest.h"

#include <vector>

using namespace eventscantest;

namespace {

struct Taken {
    event20 event;
    uint32_t recno;
};

// Everything a reader's Next gives after its first event, one event a call.
std::vector<Taken> byReader(EventReader& reader) {
    std::vector<Taken> taken;
    event20 e;
    EventRecordNo recno{};
    while (reader.readevent(e, EventReadMode::Next, QString(), 0, recno) == ZvResult::Done)
        taken.push_back({e, static_cast<uint32_t>(recno)});
    return taken;
}

std::vector<Taken> byFollower(EventFollower& follower) {
    std::vector<Taken> taken;
    event20 e;
    EventRecordNo recno{};
    while (follower.next(e, recno) == ZvResult::Done)
        taken.push_back({e, static_cast<uint32_t>(recno)});
    return taken;
}

::testing::AssertionResult same(const std::vector<Taken>& a, const std::vector<Taken>& b) {
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " events instead of " << b.size();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].recno != b[i].recno || !scantest::sameBytes(a[i].event, b[i].event))
            return ::testing::AssertionFailure() << "event " << i << " differs";
    return ::testing::AssertionSuccess();
}

ZvDateTime february(int n) { return encodeDateTime({2015, 2, 27}).value() + n / 86'400.0; }

class EventFollowerTest : public EventScanTest {
  protected:
    // Stands a reader on the first event.
    void standOnFirst(EventReader& reader) {
        event20 e;
        EventRecordNo recno{};
        ASSERT_EQ(reader.readevent(e, EventReadMode::First, QString(), 0, recno), ZvResult::Done);
    }
    // Two month files of 700 and 300 events: more than one block each.
    void writeMonths() {
        for (int n = 0; n < 700; ++n)
            event(2, 0x0100, static_cast<uint32_t>(n), 0, february(n));
        for (int n = 0; n < 300; ++n)
            event(2, 0x0100, static_cast<uint32_t>(700 + n), 0, second(n));
    }
};

TEST_F(EventFollowerTest, GivesWhatTheReadersNextGivesAcrossBlocksAndMonths) {
    writeMonths();
    EventReader plain(link.eventfiles());
    standOnFirst(plain);
    const std::vector<Taken> expected = byReader(plain);
    ASSERT_EQ(expected.size(), 999u);

    EventReader reader(link.eventfiles());
    standOnFirst(reader);
    EventFollower follower(reader);
    EXPECT_TRUE(same(byFollower(follower), expected));

    // At the end it waits like the reader, and takes an event written later.
    event20 e;
    EventRecordNo recno{};
    EXPECT_EQ(follower.next(e, recno), ZvResult::NoMore);
    event(2, 0x0100, 5000, 0, second(400));
    ASSERT_EQ(follower.next(e, recno), ZvResult::Done);
    EXPECT_EQ(e.value1, 5000u);
    EXPECT_EQ(static_cast<uint32_t>(recno), 300u);
}

// A damaged record inside the month file: the block stops before it and the reader's own rules
// step over it.
TEST_F(EventFollowerTest, StopsItsBlockAtADamagedRecord) {
    writeMonths();
    QFile file(eventPath(second(0)));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(100 * sizeof(event20) + 4);
    file.write("\xFF\xFF", 2);
    file.close();

    EventReader plain(link.eventfiles());
    standOnFirst(plain);
    const std::vector<Taken> expected = byReader(plain);
    ASSERT_EQ(expected.size(), 998u);

    EventReader reader(link.eventfiles());
    standOnFirst(reader);
    EventFollower follower(reader);
    EXPECT_TRUE(same(byFollower(follower), expected));
    EXPECT_EQ(reader.skippedrecords(), 1u);
}

} // namespace
