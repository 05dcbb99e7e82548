#include "apps/main/eventscanhistory.h"

#include "tests/main/eventscantest.h"

using namespace eventscantest;

namespace {

class EventScanHistoryTest : public EventScanTest {
  protected:
    void SetUp() override {
        EventScanTest::SetUp();
        history_ = std::make_unique<EventScanHistory>(link.transports(), 100);
    }

    transport appended(uint32_t tan) {
        transport t = withTan(tan);
        EXPECT_TRUE(history_->append(t));
        return t;
    }

    std::unique_ptr<EventScanHistory> history_;
};

// A restart takes up the events after the newest record's event: every change of the events
// before it must be on file once that record is.
TEST_F(EventScanHistoryTest, RewritesWaitUntilTheNextAppendOrTheEndOfTheLock) {
    ASSERT_TRUE(history_->lock());
    transport first = appended(4711);
    first.flags = transportFlagClosed;
    history_->rewrite(first);
    first.endtime = second(9);
    history_->rewrite(first);
    EXPECT_EQ(history().at(1).flags, 0) << "written before it had to be";
    transport read;
    ASSERT_EQ(history_->read(read, FahrtReadMode::AtOffset, HistoryOffset{108}), ZvResult::Done);
    EXPECT_TRUE(sameRecord(read, first)) << "the lock holder reads what it will write";

    const transport second = appended(4712);
    EXPECT_TRUE(sameHistory(history(), {transport{}, first, second}));

    transport later = second;
    later.flags = transportFlagClosed;
    history_->rewrite(later);
    history_->unlock();
    EXPECT_TRUE(sameHistory(history(), {transport{}, first, later}));
}

// Within one tick a follow-up of a TAN is appended and then the first record completed: the
// rewrite must not bring back the first record as it was before the append gave it its link.
TEST_F(EventScanHistoryTest, RewriteAfterAnAppendInTheSameTickKeepsTheLinkToTheFollowUp) {
    ASSERT_TRUE(history_->lock());
    transport first = appended(4713);
    const transport followUp = appended(4713);
    ASSERT_EQ(followUp.prevlink, first.ownoffset);
    first.flags = transportFlagClosed;
    history_->rewrite(first);
    history_->unlock();
    const transport onFile = history().at(first.ownoffset / sizeof(transport));
    EXPECT_EQ(onFile.flags, transportFlagClosed);
    EXPECT_EQ(onFile.nextlink, followUp.ownoffset);
}

// Mass confirm and the station panel set the confirmation bits in records that the event
// processing rewrites; an append links the earlier record of its TAN on file.
TEST_F(EventScanHistoryTest, RewriteKeepsWhatOthersPutOnFile) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "under the lock" : "without the lock");
        const std::size_t before = history().size();
        const uint32_t tan = locked ? 2 : 1;
        transport ours = appended(tan);
        const transport followUp = appended(tan);
        transport onFile = history().at(ours.ownoffset / sizeof(transport));
        onFile.flags |= transportFlagConfirmed | transportFlagNoConfirm;
        QFile file(historyPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(ours.ownoffset);
        file.write(reinterpret_cast<const char*>(&onFile), sizeof onFile);
        file.close();

        if (locked) {
            ASSERT_TRUE(history_->lock());
        }
        ours.flags = transportFlagClosed;
        history_->rewrite(ours);
        history_->unlock();
        const transport result = history().at(ours.ownoffset / sizeof(transport));
        EXPECT_EQ(result.flags,
                  transportFlagClosed | transportFlagConfirmed | transportFlagNoConfirm);
        EXPECT_EQ(result.nextlink, followUp.ownoffset);
        EXPECT_EQ(history().size(), before + 2 + (before == 0 ? 1 : 0));
    }
}

} // namespace
